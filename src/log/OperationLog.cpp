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
constexpr int kLogKeyLength = 12;

constexpr const char* kCreateLogList =
    "CREATE TABLE LogList (id integer primary key autoincrement,AssayDate CHARACTER(100),"
    "Operator CHARACTER(50),Log CHARACTER(255))";

OperationLog*& installedLog() {
  static OperationLog* log = nullptr;
  return log;
}

// Every page is read once at opening: a log damaged after its first page is found here, not
// later in the viewer or at the next entry.
void checkIntegrity(Database& db) {
  const QString result = db.scalar("PRAGMA quick_check").toString();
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
  const int code = error.code() & 0xFF;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

QString OperationLog::setAside(const QString& path, const QDateTime& now, QString* error) {
  const QFileInfo info(path);
  const QString aside = info.absolutePath() + "/" + info.completeBaseName() + ".damaged-" +
                        now.toString("yyyyMMdd-HHmmss") + "." + info.suffix();
  if (QFile::rename(path, aside)) return aside;
  if (error) *error = "无法将 " + QDir::toNativeSeparators(path) + " 改名为 " + QDir::toNativeSeparators(aside);
  return QString();
}

namespace {

bool offerNewLog(const QString& path, const SqliteError& e, Prompter& prompter, const Clock& clock) {
  const QString question = "操作日志 " + QDir::toNativeSeparators(path) + " 已损坏或不是本程序的日志：\n" + e.text() +
                           "\n\n原文件不会被改动，只改名留在原处。是否建立新的操作日志？（选“否”退出程序）";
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
    return std::make_unique<OperationLog>(path, clock);
  } catch (const SqliteError& e) {
    if (!OperationLog::isDamage(e)) {
      prompter.error("无法打开操作日志数据库 " + path + "：\n" + e.text());
      return nullptr;
    }
    if (!offerNewLog(path, e, prompter, clock)) return nullptr;
  }
  try {
    return std::make_unique<OperationLog>(path, clock);
  } catch (const SqliteError& e) {
    prompter.error("无法建立新的操作日志数据库 " + path + "：\n" + e.text());
    return nullptr;
  }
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
    ReportLogWriteFailure(log->path(), e.text());
    AppendErrorLine("操作日志写入失败：" + text + "（" + e.text() + "）");
  }
}

}  // namespace tubalyx
