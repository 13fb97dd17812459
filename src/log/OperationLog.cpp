/*
 * Opens the keyed SQLite operation log, reads every page once, creates LogList, and upgrades an
 * older file by adding the chain columns and hashing its existing rows. It also keeps a one-row
 * AuditHead table. add appends a row whose hash chains to the current head within a transaction,
 * then tells the head listener. OpenOperationLog offers to set a damaged file aside and then
 * retries once. AddLogEntry writes through a process-wide installed pointer and turns failures
 * into error-log lines and a one-time notice.
 */
#include "log/OperationLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/FileModes.h"
#include "base/Prompter.h"
#include "log/LogFailureNotice.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// Twelve characters outside ASCII; the key call receives the first 12 bytes of their
// UTF-16LE form, as log files of every installation were keyed.
const char16_t kLogKeyText[] = u"霜桥晚钟云岫松涛竹影梅香";
// Twelve bytes are the first six characters, two bytes each.
constexpr int kLogKeyLength = 12;

constexpr const char* kCreateLogList =
    "CREATE TABLE LogList (id integer primary key autoincrement,AssayDate CHARACTER(100),"
    "Operator CHARACTER(50),Log CHARACTER(255))";

// Chain columns and the audit head's table, added to a log of an older release.
constexpr const char* kAuditHeadTable = "AuditHead";

std::function<void(const ChainHead&)>& LogHeadListener() {
  static std::function<void(const ChainHead&)> listener;
  return listener;
}

// A log of an older release is chained from its first row at its first opening here: from then
// on every row is covered, and rows written before are as trustworthy as they were.
void ChainOlderRows(Database& db) {
  Transaction transaction(db);
  db.exec("ALTER TABLE LogList ADD COLUMN PrevHash TEXT");
  db.exec("ALTER TABLE LogList ADD COLUMN Hash TEXT");
  Statement rows = db.prepare("SELECT id, AssayDate, Operator, Log FROM LogList ORDER BY id");
  // Each row's hash covers its id as text, date, operator and text, plus the previous row's hash,
  // in the same form that add uses for new rows.
  QString previous = kChainGenesisHash;
  while (rows.step()) {
    const QString hash = ChainHash({rows.text(0), rows.text(1), rows.text(2), rows.text(3)}, previous);
    db.run("UPDATE LogList SET PrevHash = ?1, Hash = ?2 WHERE id = ?3", {previous, hash, rows.int64(0)});
    previous = hash;
  }
  transaction.commit();
}

void PrepareChain(Database& db) {
  // The chain is added only while the Hash column is missing, so each file is chained once.
  if (!db.hasColumn("LogList", "Hash")) ChainOlderRows(db);
  if (!db.hasTable(kAuditHeadTable))
    db.exec("CREATE TABLE AuditHead (Id INTEGER PRIMARY KEY CHECK (Id = 1), Sequence INTEGER NOT NULL, Hash TEXT NOT NULL)");
}

OperationLog*& installedLog() {
  static OperationLog* log = nullptr;
  return log;
}

// Every page is read once at opening: a log damaged after its first page is found here, not
// later in the viewer or at the next entry.
void checkIntegrity(Database& db) {
  const QString result = db.scalar("PRAGMA quick_check").toString();
  // Any result other than "ok" is thrown as SQLITE_CORRUPT, so isDamage treats a failed check as
  // damage and OpenOperationLog can offer a new log.
  if (result != "ok") throw SqliteError(result.simplified().left(160), SQLITE_CORRUPT);
}

Database openKeyed(const QString& path) {
  try {
    CreateOwnerOnlyFile(path);
    Database db(path, Database::Mode::ReadWriteCreate, OperationLog::keyBytes());
    db.verifyReadable();
    checkIntegrity(db);
    return db;
  } catch (const SqliteError& e) {
    // The original code is kept, so isDamage still works on the rethrown error.
    throw SqliteError("操作日志 " + path + " 无法打开（文件损坏或密钥不符）：" + e.text(), e.code());
  }
}

}  // namespace

QByteArray OperationLog::keyBytes() {
  const QString text = QString::fromUtf16(kLogKeyText);
  QByteArray utf16le;
  for (QChar c : text) {
    // Low byte first, then high byte: the UTF-16LE form.
    utf16le.append(static_cast<char>(c.unicode() & 0xFF));
    utf16le.append(static_cast<char>(c.unicode() >> 8));
  }
  return utf16le.left(kLogKeyLength);
}

OperationLog::OperationLog(const QString& path, const Clock& clock) : db_(openKeyed(path)), clock_(clock) {
  // Waits up to 3000 ms on a lock held by another connection instead of failing at once.
  db_.exec("PRAGMA busy_timeout=3000");
  // Also mends a file left empty by a crash during its first creation.
  if (!db_.hasTable("LogList")) db_.exec(kCreateLogList);
  PrepareChain(db_);
}

const ChainTable& OperationLog::chainTable() {
  static const ChainTable table{"LogList", "操作日志", "结果数据库", "id", {"AssayDate", "Operator", "Log"},
                                "PrevHash", "Hash", false};
  return table;
}

ChainHead OperationLog::head() { return ReadChainHead(db_, chainTable()); }

ChainCheck OperationLog::verify(const std::optional<ChainHead>& recordedHead) {
  return VerifyHashChain(db_, chainTable(), recordedHead);
}

// The hash is stored as given; this method does not compare it with the log's own chain.
void OperationLog::recordAuditHead(const ChainHead& head) {
  // One row, replaced: an update, or the first insert (the same on every engine).
  if (db_.run("UPDATE AuditHead SET Sequence = ?1, Hash = ?2 WHERE Id = 1", {head.sequence, head.hash}) == 0)
    db_.run("INSERT INTO AuditHead (Id, Sequence, Hash) VALUES (1, ?1, ?2)", {head.sequence, head.hash});
}

std::optional<ChainHead> OperationLog::recordedAuditHead(Database& logDatabase) {
  if (!logDatabase.hasTable(kAuditHeadTable)) return std::nullopt;
  Statement q = logDatabase.prepare("SELECT Sequence, Hash FROM AuditHead WHERE Id = 1");
  // The table exists but no head has been recorded.
  if (!q.step()) return std::nullopt;
  return ChainHead{q.int64(0), q.text(1)};
}

void OperationLog::add(const QString& operatorName, const QString& text) {
  ChainHead next;
  {
    Transaction transaction(db_);
    // The head is read inside the transaction, so the new row builds on the same state it is
    // inserted into.
    const ChainHead last = head();
    const QString at = clock_.now().toString("yyyy-MM-dd HH:mm:ss");
    // The id is set explicitly to the sequence. For a head with sequence 41, the new row gets id
    // 42, and its hash covers "42", the time, the operator, the text and the hash of head 41.
    next.sequence = last.sequence + 1;
    next.hash = ChainHash({QString::number(next.sequence), at, operatorName, text}, last.hash);
    db_.run("INSERT INTO LogList (id, AssayDate, Operator, Log, PrevHash, Hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            {next.sequence, at, operatorName, text, last.hash, next.hash});
    transaction.commit();
  }
  // Called only after the commit succeeded; a failed add throws before reaching it.
  if (LogHeadListener()) LogHeadListener()(next);
}

QList<LogEntry> OperationLog::entriesNewestFirst(QString* error) {
  QList<LogEntry> entries;
  try {
    Statement rows = db_.prepare("SELECT id, AssayDate, Operator, Log FROM LogList ORDER BY id DESC");
    while (rows.step()) entries.append({rows.int64(0), rows.text(1), rows.text(2), rows.text(3)});
  } catch (const SqliteError& e) {
    AppendErrorLine("操作日志读取失败：" + e.text());
    if (error) *error = "操作日志 " + QDir::toNativeSeparators(path()) + " 读取失败：" + e.text();
  }
  return entries;
}

bool OperationLog::isDamage(const SqliteError& error) {
  // The low 8 bits of an extended SQLite result code are its primary code, so extended corruption
  // codes also count.
  const int code = error.code() & 0xFF;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

QString OperationLog::setAside(const QString& path, const QDateTime& now, QString* error) {
  const QFileInfo info(path);
  // For "CULog.db" the new name has the form "CULog.damaged-yyyyMMdd-HHmmss.db" in the same
  // directory.
  const QString aside = info.absolutePath() + "/" + info.completeBaseName() + ".damaged-" +
                        now.toString("yyyyMMdd-HHmmss") + "." + info.suffix();
  // QFile::rename does not overwrite an existing file, so a name already taken gives the error
  // path.
  if (QFile::rename(path, aside)) return aside;
  if (error) *error = "无法将 " + QDir::toNativeSeparators(path) + " 改名为 " + QDir::toNativeSeparators(aside);
  return QString();
}

namespace {

bool offerNewLog(const QString& path, const SqliteError& e, Prompter& prompter, const Clock& clock) {
  const QString question = "操作日志 " + QDir::toNativeSeparators(path) + " 已损坏或不是本程序的日志：\n" + e.text() +
                           "\n\n原文件不会被改动，只改名留在原处。是否建立新的操作日志？（选“否”退出程序）";
  // Declining leaves the file untouched and returns nullptr.
  if (!prompter.question(question)) return false;
  QString error;
  const QString aside = OperationLog::setAside(path, clock.now(), &error);
  if (aside.isEmpty()) {
    prompter.error(error);
    return false;
  }
  AppendErrorLine("损坏的操作日志已改名为 " + aside);
  return true;
}

}  // namespace

std::unique_ptr<OperationLog> OpenOperationLog(const QString& path, Prompter& prompter, const Clock& clock) {
  try {
    // A failure that is not damage, such as a locked file, is reported and ends the attempt
    // without offering a new log.
    return std::make_unique<OperationLog>(path, clock);
  } catch (const SqliteError& e) {
    if (!OperationLog::isDamage(e)) {
      prompter.error("无法打开操作日志数据库 " + path + "：\n" + e.text());
      return nullptr;
    }
    if (!offerNewLog(path, e, prompter, clock)) return nullptr;
  }
  try {
    // The damaged file has been renamed, so this creates a fresh log at the same path.
    return std::make_unique<OperationLog>(path, clock);
  } catch (const SqliteError& e) {
    prompter.error("无法建立新的操作日志数据库 " + path + "：\n" + e.text());
    return nullptr;
  }
}

void SetLogHeadListener(std::function<void(const ChainHead&)> listener) { LogHeadListener() = std::move(listener); }

// Only the pointer is stored: the caller keeps ownership and must install nullptr before the log
// is destroyed.
void InstallOperationLog(OperationLog* log) { installedLog() = log; }

void AddLogEntry(const QString& operatorName, const QString& text) {
  OperationLog* log = installedLog();
  if (!log) {
    // With no log installed, the entry text survives only as an error-log line.
    AppendErrorLine("操作日志未打开：" + text);
    return;
  }
  try {
    log->add(operatorName, text);
  } catch (const SqliteError& e) {
    // The user is told once per session, while every failed entry still gets its own error-log
    // line.
    ReportLogWriteFailure(log->path(), e.text());
    AppendErrorLine("操作日志写入失败：" + text + "（" + e.text() + "）");
  }
}

}  // namespace tubalyx
