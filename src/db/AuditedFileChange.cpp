/*
 * Keeps files that decide results in step with their audit rows. The files' contents are captured
 * first; then a transaction opens, the rows are appended and the caller's change runs, and the
 * commit comes only after the change succeeds. When the change or the commit fails, the captured
 * contents are written back. CommitFileChange wraps this for one file and reports failures as an
 * error text instead of an exception.
 */
#include "db/AuditedFileChange.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>

#include "base/ChangeReasons.h"
#include "base/Prompter.h"

namespace tubalyx {

std::optional<QString> FileAudit::askReason(Prompter& prompter, const QString& change) const {
  // The common reasons are read from reasonsFile on every call.
  ChangeReasons reasons(reasonsFile);
  return prompter.askReason(change, reasons);
}

namespace {

// What a file held before the change: its bytes, or that it was not there.
struct FileBefore {
  QString path;
  bool existed = false;
  QByteArray content;
};

std::vector<FileBefore> Remember(const QStringList& files) {
  std::vector<FileBefore> before;
  for (const QString& path : files) {
    // A path that is not a regular file counts as absent, so PutBack removes whatever the change
    // created there.
    FileBefore file{path, QFileInfo(path).isFile(), {}};
    QFile f(path);
    if (file.existed && f.open(QIODevice::ReadOnly)) file.content = f.readAll();
    before.push_back(std::move(file));
  }
  return before;
}

void PutBack(const std::vector<FileBefore>& before) {
  for (const FileBefore& file : before) {
    if (!file.existed) {
      QFile::remove(file.path);
      continue;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an
    // interrupted restore does not leave a half-written file.
    QSaveFile f(file.path);
    if (f.open(QIODevice::WriteOnly)) {
      f.write(file.content);
      f.commit();
    }
  }
}

}  // namespace

bool CommitFileChangeWithAudit(Database& db, const std::vector<AuditEntry>& rows, const QStringList& files,
                               const std::function<bool()>& change) {
  // Captured before the transaction and the change, so these are the contents the rows' change
  // starts from.
  const std::vector<FileBefore> before = Remember(files);
  Transaction transaction(db);
  AppendAuditRows(db, rows);  // throws before any file is touched
  if (!change()) {
    PutBack(before);  // a change that failed half-way leaves nothing of itself either
    return false;     // the transaction rolls the rows back
  }
  try {
    transaction.commit();
  } catch (const SqliteError&) {
    PutBack(before);
    throw;
  }
  return true;
}

bool CommitFileChange(Database& db, const std::vector<AuditEntry>& rows, const QString& path,
                      const std::function<bool(QString* error)>& writeFile, QString* error) {
  // With no rows there is nothing to keep in step, so no transaction is opened.
  if (rows.empty()) return writeFile(error);
  try {
    return CommitFileChangeWithAudit(db, rows, {path}, [&] { return writeFile(error); });
  } catch (const std::exception& e) {
    if (error) *error = QStringLiteral("审计追踪无法写入，修改未保存：") + QString::fromUtf8(e.what());
    return false;
  }
}

}  // namespace tubalyx
