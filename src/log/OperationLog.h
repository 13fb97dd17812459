#pragma once
// The operation log (DataBaseFiles/CULog.db): an encrypted SQLite file with one table LogList,
// recording with date, time and operator what the users did. Its rows are hash-chained like the
// audit trail (a log of an older release is chained once, from its first row, when first
// opened), and the file keeps the audit trail's last head beside them.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "base/Clock.h"
#include "base/HashChain.h"
#include "db/HashChainCheck.h"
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
  // Creates the file (owner-only) with its key and LogList when missing, else opens it with the
  // key and reads every page once. Throws SqliteError naming the file when it cannot be opened,
  // read with the key, or is damaged (isDamage() tells those apart from a locked file).
  explicit OperationLog(const QString& path, const Clock& clock = SystemClock::instance());

  // Appends one row (now, operator, text), committed at once. Throws SqliteError on failure.
  void add(const QString& operatorName, const QString& text);
  // Never throws: a log that fails to read (damaged since it was opened, taken away) gives the
  // entries read so far, and *error says why.
  QList<LogEntry> entriesNewestFirst(QString* error = nullptr);

  const QString& path() const { return db_.path(); }

  // Where the chain lives and how its rows are hashed.
  static const ChainTable& chainTable();
  ChainHead head();
  // The chain checked row by row; against the head the results database recorded, when given.
  ChainCheck verify(const std::optional<ChainHead>& recordedHead = std::nullopt);
  // The audit trail's head as last recorded here (none before the first audited change).
  void recordAuditHead(const ChainHead& head);
  // The audit trail's head as last recorded in a log database (the verifier opens it read-only).
  static std::optional<ChainHead> recordedAuditHead(Database& logDatabase);
  Database& database() { return db_; }

  // Not our log or damaged, as opposed to locked or unreadable for lack of rights.
  static bool isDamage(const SqliteError& error);
  // Moves a damaged log out of the way under a dated name beside it, its bytes untouched, so a
  // new log can start at the usual name. Returns the new name; empty (and *error) on failure.
  static QString setAside(const QString& path, const QDateTime& now, QString* error = nullptr);

  // The key as the key call receives it (first 12 bytes of the key text's UTF-16LE form).
  static QByteArray keyBytes();

 private:
  Database db_;
  const Clock& clock_;
};

class Prompter;

// Opens the log at start. A damaged log is treated like a damaged results database: the user
// is told and the file is left as it is; only with the user's consent is it moved aside and a
// new log begun. nullptr when the program cannot go on (the user has been told why).
std::unique_ptr<OperationLog> OpenOperationLog(const QString& path, Prompter& prompter,
                                               const Clock& clock = SystemClock::instance());

// Told the log's new head after every entry (the program records it in the results database).
// One listener; an empty function removes it.
void SetLogHeadListener(std::function<void(const ChainHead&)> listener);

// The log that AddLogEntry writes to (nullptr: none).
void InstallOperationLog(OperationLog* log);
// Writes one entry to the installed log. A missing log or a failed write never stops the
// caller: it is reported by a fixed line in error.txt instead, and a failed write is told
// once per session (LogFailureNotice).
void AddLogEntry(const QString& operatorName, const QString& text);

}  // namespace tubalyx
