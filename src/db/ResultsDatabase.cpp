#include "db/ResultsDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

#include "base/FileModes.h"

#include "db/PasswordHash.h"
#include "db/ResultsSchema.h"
#include "db/ResultsUpgrades.h"
#include "db/UserTable.h"

namespace tubalyx {

namespace {

constexpr const char* kDefaultUser = "TEVO";
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr qint64 kCompactFreeShare = 10;  // compact when at least 1/10 of the pages are free

// The default administrator's password is a hash from the first byte of the file: the
// well-known default must not sit readable in a copied database until somebody logs in.
void createSchema(Database& db, const QString& defaultUserHash) {
  Transaction transaction(db);
  for (const TableDef& table : ResultsTables()) db.exec(table.createStatement(table.name, false));
  AddUser(db, kDefaultUser, defaultUserHash, true);
  transaction.commit();
}

QString defaultUserHash(const QString& path) {
  try {
    return HashPassword(ResultsDatabase::defaultAdminPassword());
  } catch (const std::runtime_error& e) {
    throw DatabaseOpenError(path, "无法建立数据库：" + QString::fromUtf8(e.what()));
  }
}

// Built beside the final name and renamed into place, so a crash never leaves a half-made
// database that the next start would refuse.
void createDatabaseFile(const QString& path) {
  const QString hash = defaultUserHash(path);
  const QString building = path + ".new";
  QFile::remove(building);
  try {
    CreateOwnerOnlyFile(building);  // patient data: owner-only from the first byte
    Database db(building, Database::Mode::ReadWriteCreate);
    createSchema(db, hash);
  } catch (const SqliteError& e) {
    QFile::remove(building);
    throw DatabaseOpenError(path, "无法建立数据库：" + e.text());
  }
  if (!QFile::rename(building, path)) {
    QFile::remove(building);
    throw DatabaseOpenError(path, "无法建立数据库文件");
  }
}

void checkIntegrity(Database& db) {
  const QString result = db.scalar("PRAGMA quick_check").toString();
  if (result != "ok") throw SqliteError(result.simplified().left(160), SQLITE_CORRUPT);
  for (const TableDef& table : ResultsTables())
    if (!db.hasTable(table.name)) throw SqliteError("缺少表 " + table.name, SQLITE_NOTADB);
}

// The user learns in plain words why; the engine's own text follows for the service desk.
QString reasonFor(const SqliteError& e) {
  QString reason;
  switch (e.code() & 0xFF) {
    case SQLITE_NOTADB: reason = "文件不是本程序的数据库或已加密"; break;
    case SQLITE_CORRUPT: reason = "文件已损坏"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: reason = "文件正被其他程序占用"; break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY: reason = "文件无法读写"; break;
    default: reason = "文件无法使用"; break;
  }
  return reason + "（" + e.text() + "）";
}

// A file or folder the program may not write to would fail at the first upgrade or the first
// stored result; the user learns that it is read-only and where, before anything is tried.
void refuseReadOnly(const Database& db, const QString& path) {
  if (sqlite3_db_readonly(db.handle(), "main") == 1)
    throw DatabaseOpenError(path, "文件为只读，本程序无法写入检测结果。请给本用户该文件的写权限后重新启动软件");
  const QString folder = QFileInfo(path).absolutePath();
  if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
    throw DatabaseOpenError(path, "所在文件夹 " + QDir::toNativeSeparators(folder) +
                                      " 为只读，本程序无法写入检测结果。请给本用户该文件夹的写权限后重新启动软件");
}

// A results file carried over from an installation of the earlier program is a Jet database:
// its header names the engine at byte 4. It is no damage and no encryption, and the user needs
// to know what to do with it.
bool IsEarlierProgramsDatabase(const QString& path) {
  static const QByteArray kJetSignature = QByteArrayLiteral("Standard Jet DB");
  constexpr qint64 kSignatureOffset = 4;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(kSignatureOffset)) return false;
  return file.read(kJetSignature.size()) == kJetSignature;
}

// Only reads: a file that is not a database, is locked or damaged is left exactly as it is.
std::unique_ptr<Database> openExisting(const QString& path) {
  if (IsEarlierProgramsDatabase(path))
    throw DatabaseOpenError(path, "这是早期版本检测程序的数据库（Jet 格式），本程序不能直接使用。文件未作任何改动。"
                                  "请将该文件移到其他文件夹保存，然后重新启动软件，本程序将在此处建立新的数据库；"
                                  "旧文件中的检测结果请用早期版本的程序查看");
  try {
    auto db = std::make_unique<Database>(path, Database::Mode::ReadWrite);
    refuseReadOnly(*db, path);
    db->exec(QString("PRAGMA busy_timeout=%1").arg(kOpenBusyTimeoutMs));
    db->verifyReadable();
    checkIntegrity(*db);
    return db;
  } catch (const SqliteError& e) {
    throw DatabaseOpenError(path, reasonFor(e));
  }
}

bool copyFile(const QString& from, const QString& to, QString* error) {
  QFile source(from);
  QSaveFile target(to);
  const bool newTarget = !QFileInfo::exists(to);
  if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
    if (error) *error = source.isOpen() ? target.errorString() : source.errorString();
    return false;
  }
  // The copy holds the same patient data: a new copy is owner-only like the database.
  if (newTarget) target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(1 << 20);
    if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
      if (error) *error = target.errorString();
      target.cancelWriting();
      return false;
    }
  }
  if (target.commit()) return true;
  if (error) *error = target.errorString();
  return false;
}

}  // namespace

DatabaseOpenError::DatabaseOpenError(const QString& path, const QString& reason)
    : std::runtime_error(("无法打开数据库文件 " + QDir::toNativeSeparators(path) + "：" + reason).toStdString()) {}

ResultsDatabase::ResultsDatabase(const DataPaths& paths) : paths_(paths) {}
ResultsDatabase::~ResultsDatabase() = default;

QString ResultsDatabase::defaultAdminPassword() { return QStringLiteral("rqzb5817"); }

StartupReport ResultsDatabase::start(bool sharedWithRunningProgram) {
  StartupReport report;
  const QString path = paths_.resultsDatabase();
  if (!QFileInfo::exists(path)) {
    if (sharedWithRunningProgram)
      throw DatabaseOpenError(path, "使用该数据文件夹的另一个程序尚未建立数据库，请稍后重新启动软件");
    QDir().mkpath(paths_.databaseFolder());
    createDatabaseFile(path);
    report.created = true;
  }
  db_ = openExisting(path);
  if (!sharedWithRunningProgram) report.compacted = compact(&report.compactionError);
  report.upgradeSteps = upgrade();
  return report;
}

bool ResultsDatabase::compact(QString* error) {
  try {
    // Rewriting the whole file costs seconds on a large database; it only pays when a fair
    // share of it is free pages (rows deleted since).
    const qint64 pages = db_->scalar("PRAGMA page_count").toLongLong();
    const qint64 freePages = db_->scalar("PRAGMA freelist_count").toLongLong();
    if (freePages == 0 || freePages * kCompactFreeShare < pages) return false;
    // VACUUM rewrites the file inside its own journalled transaction: a failure leaves the
    // uncompacted file in use.
    db_->exec("VACUUM");
    return true;
  } catch (const SqliteError& e) {
    *error = e.text();
    return false;
  }
}

QStringList ResultsDatabase::upgrade() {
  try {
    Transaction transaction(*db_);
    QStringList steps = UpgradeResultsDatabase(*db_);
    transaction.commit();
    return steps;
  } catch (const SqliteError& e) {
    throw DatabaseOpenError(db_->path(), "升级失败，文件保持原样（" + e.text() + "）");
  }
}

Database& ResultsDatabase::db() {
  if (!db_) throw std::logic_error("results database used before start()");
  return *db_;
}

bool ResultsDatabase::copyForExit(QString* error) {
  return copyFile(paths_.resultsDatabase(), paths_.exitCopy(), error);
}

}  // namespace tubalyx
