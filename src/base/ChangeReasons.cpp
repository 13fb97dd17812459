/*
 * Keeps change reasons in a UTF-8 text file, one per line, with a built-in starting list used
 * while no file can be read. Adding and removing each read the current list, edit it and rewrite
 * the whole file atomically through QSaveFile.
 */
#include "base/ChangeReasons.h"

#include <QFile>
#include <QSaveFile>

#include "base/CappedRead.h"

namespace tubalyx {

ChangeReasons::ChangeReasons(QString file) : file_(std::move(file)) {}

QStringList ChangeReasons::startingList() {
  return {QStringLiteral("录入错误"), QStringLiteral("复检结果"), QStringLiteral("样品信息更正"),
          QStringLiteral("重复记录"), QStringLiteral("试验无效")};
}

QStringList ChangeReasons::list() const {
  if (!QFile::exists(file_)) return startingList();
  constexpr qint64 kLargestList = 64 * 1024;  // a few hundred reasons at most; more is not ours
  QByteArray content;
  QString problem;
  // A file that is unreadable or over 64 KB gives the starting list, so the first add also writes
  // the starting reasons. An existing empty file gives an empty list.
  if (!ReadCappedFile(file_, kLargestList, &content, &problem)) return startingList();
  const QString text = QString::fromUtf8(content);
  QStringList reasons;
  for (const QString& line : text.split('\n')) {
    const QString reason = line.trimmed();
    // Blank lines and repeats are dropped, and first occurrences keep their order.
    if (!reason.isEmpty() && !reasons.contains(reason)) reasons << reason;
  }
  return reasons;
}

bool ChangeReasons::add(const QString& reason) {
  const QString trimmed = reason.trimmed();
  QStringList reasons = list();
  if (trimmed.isEmpty() || trimmed.contains('\n') || reasons.contains(trimmed)) return false;
  reasons << trimmed;
  return save(reasons);
}

bool ChangeReasons::remove(const QString& reason) {
  QStringList reasons = list();
  if (!reasons.removeOne(reason.trimmed())) return false;
  return save(reasons);
}

bool ChangeReasons::save(const QStringList& reasons) const {
  QSaveFile file(file_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write((reasons.join('\n') + '\n').toUtf8());
  return file.commit();
}

bool IsUsableReason(const QString& reason) { return !reason.trimmed().isEmpty(); }

}  // namespace tubalyx
