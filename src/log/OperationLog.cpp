#include "log/OperationLog.h"

#include <QFileInfo>

#include "log/TextLog.h"

namespace tubalyx {

namespace {

// Twelve characters outside ASCII; the key call receives the first 12 bytes of their
// UTF-16LE form, as log files of every installation were keyed.
const char16_t kLogKeyText[] = u"霜桥晚钟云岫松涛竹影梅香";
constexpr int kLogKeyLength = 12;

constexpr const char* kCreateLogList =
    "CREATE TABLE LogList (id integer primary key autoincrement,AssayDate CHARACTER(100),"
    "Operator CHARACTER(50),Log CHARACTER(255))";

OperationLog*& installedLog() {
  static OperationLog* log = nullptr;
  return log;
}

Database openKeyed(const QString& path) {
  try {
    Database db(path, Database::Mode::ReadWriteCreate, OperationLog::keyBytes());
    db.verifyReadable();
    return db;
  } catch (const SqliteError& e) {
    throw SqliteError("操作日志 " + path + " 无法打开（文件损坏或密钥不符）：" + e.text(), e.code());
  }
}

}  // namespace

QByteArray OperationLog::keyBytes() {
  const QString text = QString::fromUtf16(kLogKeyText);
  QByteArray utf16le;
  for (QChar c : text) {
    utf16le.append(static_cast<char>(c.unicode() & 0xFF));
    utf16le.append(static_cast<char>(c.unicode() >> 8));
  }
  return utf16le.left(kLogKeyLength);
}

OperationLog::OperationLog(const QString& path, const Clock& clock) : db_(openKeyed(path)), clock_(clock) {
  db_.exec("PRAGMA busy_timeout=3000");
  // Also mends a file left empty by a crash during its first creation.
  if (!db_.hasTable("LogList")) db_.exec(kCreateLogList);
}

void OperationLog::add(const QString& operatorName, const QString& text) {
  db_.run("INSERT INTO LogList (AssayDate, Operator, Log) VALUES (?1, ?2, ?3)",
          {clock_.now().toString("yyyy-MM-dd HH:mm:ss"), operatorName, text});
}

QList<LogEntry> OperationLog::entriesNewestFirst() {
  QList<LogEntry> entries;
  Statement rows = db_.prepare("SELECT id, AssayDate, Operator, Log FROM LogList ORDER BY id DESC");
  while (rows.step()) entries.append({rows.int64(0), rows.text(1), rows.text(2), rows.text(3)});
  return entries;
}

void InstallOperationLog(OperationLog* log) { installedLog() = log; }

void AddLogEntry(const QString& operatorName, const QString& text) {
  OperationLog* log = installedLog();
  if (!log) {
    AppendErrorLine("操作日志未打开：" + text);
    return;
  }
  try {
    log->add(operatorName, text);
  } catch (const SqliteError& e) {
    AppendErrorLine("操作日志写入失败：" + text + "（" + e.text() + "）");
  }
}

}  // namespace tubalyx
