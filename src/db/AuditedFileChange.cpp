#include "db/AuditedFileChange.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>
#include <optional>

#include "base/CappedRead.h"

namespace tubalyx {

namespace {

bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// The file as it is now; no value when there is none.
std::optional<QByteArray> Snapshot(const QString& path, QString* problem) {
  if (!QFileInfo::exists(path)) return std::nullopt;
  QByteArray content;
  if (!ReadCappedFile(path, kSmallFileCap, &content, problem)) return QByteArray();
  return content;
}

void PutBack(const QString& path, const std::optional<QByteArray>& before) {
  if (!before) {
    QFile::remove(path);
    return;
  }
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(*before) == before->size()) file.commit();
}

}  // namespace

bool CommitFileChange(Database& db, const std::vector<AuditEntry>& rows, const QString& path,
                      const std::function<bool(QString* error)>& writeFile, QString* error) {
  if (rows.empty()) return writeFile(error);
  QString problem;
  const std::optional<QByteArray> before = Snapshot(path, &problem);
  if (!problem.isEmpty()) return Fail(error, problem);  // a file that cannot be read back cannot be restored
  bool written = false;
  try {
    Transaction transaction(db);
    AppendAuditRows(db, rows);
    if (!writeFile(error)) return false;  // the rows roll back with the transaction
    written = true;
    transaction.commit();
    return true;
  } catch (const std::exception& e) {
    if (written) PutBack(path, before);
    return Fail(error, QStringLiteral("审计追踪无法写入，修改未保存：") + QString::fromUtf8(e.what()));
  }
}

}  // namespace tubalyx
