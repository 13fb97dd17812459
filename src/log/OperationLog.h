#pragma once
// The operation log (DataBaseFiles/CULog.db): an encrypted SQLite file with one table LogList,
// recording with date, time and operator what the users did.
#include <QList>
#include <QString>

#include "base/Clock.h"
#include "db/Sqlite.h"

namespace tubalyx {

struct LogEntry {
  qint64 id = 0;
  QString assayDate;  // "YYYY-MM-DD hh:nn:ss"
  QString operatorName;
  QString text;
};

class OperationLog {
 public:
  // Creates the file with its key and LogList when missing, else opens it with the key.
  // Throws SqliteError naming the file when it cannot be opened or read with the key.
  explicit OperationLog(const QString& path, const Clock& clock = SystemClock::instance());

  // Appends one row (now, operator, text), committed at once. Throws SqliteError on failure.
  void add(const QString& operatorName, const QString& text);
  QList<LogEntry> entriesNewestFirst();

  const QString& path() const { return db_.path(); }

  // The key as the key call receives it (first 12 bytes of the key text's UTF-16LE form).
  static QByteArray keyBytes();

 private:
  Database db_;
  const Clock& clock_;
};

// The log that AddLogEntry writes to (nullptr: none).
void InstallOperationLog(OperationLog* log);
// Writes one entry to the installed log. A missing log or a failed write never stops the
// caller: it is reported by a fixed line in error.txt instead.
void AddLogEntry(const QString& operatorName, const QString& text);

}  // namespace tubalyx
