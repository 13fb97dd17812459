/*
 * Wraps the SQLite C API in three RAII types: Database owns the connection and runs statements,
 * Statement owns one prepared statement with its bindings and column readers, and Transaction
 * brackets writes with BEGIN IMMEDIATE and then COMMIT or ROLLBACK. Every failure becomes a
 * SqliteError carrying the engine's message and result code. Database::afterCommit queues actions
 * that only the committing Transaction runs; its destructor drops them on rollback.
 */
#include "db/Sqlite.h"

namespace tubalyx {

namespace {
// The connection's last message is preferred; without a connection, only the code can be named.
[[noreturn]] void fail(sqlite3* db, const QString& context, int code) {
  const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
  throw SqliteError(context + ": " + reason, code);
}
}  // namespace

SqliteError::SqliteError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), code_(code) {}

QString quoteName(const QString& name) {
  QString escaped = name;
  // Doubling embedded quotes keeps the name one identifier, so a"b becomes "a""b".
  escaped.replace('"', "\"\"");
  return '"' + escaped + '"';
}

// ---- Statement ----

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
  const QByteArray utf8 = sql.toUtf8();
  const int rc = sqlite3_prepare_v2(db_, utf8.constData(), utf8.size(), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // The handle is released before throwing, because a constructor that throws runs no
    // destructor.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    fail(db_, "SQL \"" + sql.left(120) + "\"", rc);
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement& Statement::bind(int index, const QVariant& value) {
  int rc = SQLITE_OK;
  if (!value.isValid() || value.isNull()) {
    rc = sqlite3_bind_null(stmt_, index);
  } else {
    switch (value.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong:
      case QMetaType::Bool:
        rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = sqlite3_bind_double(stmt_, index, value.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray blob = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the local byte array may go out of
        // scope before step().
        rc = sqlite3_bind_blob(stmt_, index, blob.constData(), blob.size(), SQLITE_TRANSIENT);
        break;
      }
      // Every other type, QString included, binds as its toString() text in UTF-8.
      default: {
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
      }
    }
  }
  if (rc != SQLITE_OK) fail(db_, QString("bind parameter %1").arg(index), rc);
  return *this;
}

Statement& Statement::bindAll(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  // Anything other than a row or the end throws, a busy database included; fail() never returns.
  if (rc == SQLITE_DONE) return false;
  fail(db_, "SQL step", rc);
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // Clearing the bindings as well means a reused statement starts with every parameter NULL.
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
QString Statement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }
bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

QString Statement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The byte count is used so that text with an embedded zero is read whole.
  return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column)) : QString();
}

qint64 Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QVariant Statement::value(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return int64(column);
    case SQLITE_FLOAT: return real(column);
    // Blobs also come back through text().
    default: return text(column);
  }
}

// ---- Database ----

Database::Database(const QString& path, Mode mode, const QByteArray& key) : path_(path) {
  int flags = SQLITE_OPEN_READONLY;
  if (mode == Mode::ReadWrite) flags = SQLITE_OPEN_READWRITE;
  if (mode == Mode::ReadWriteCreate) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // open_v2 may leave a handle even when it fails, so the error path closes it.
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(path + ": " + reason, rc);
  }
  // With extended codes on, SqliteError::code() is finer than the primary result code.
  sqlite3_extended_result_codes(db_, 1);
  if (!key.isEmpty()) {
    // The key is applied before anything is read, because SQLCipher needs it to decrypt the first
    // page.
    const int keyed = sqlite3_key(db_, key.constData(), key.size());
    if (keyed != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqliteError(path + ": the key was refused", keyed);
    }
  }
}

Database::~Database() {
  if (db_) sqlite3_close(db_);
}

Database::Database(Database&& other) noexcept
    : path_(std::move(other.path_)), db_(other.db_), afterCommit_(std::move(other.afterCommit_)) {
  other.db_ = nullptr;
}

// SQLite reports autocommit as off exactly while a transaction is open.
bool Database::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void Database::exec(const QString& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const QString reason = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    // sqlite3_exec allocates the message, so it must be freed with sqlite3_free.
    sqlite3_free(message);
    throw SqliteError(path_ + ": " + reason, rc);
  }
}

Statement Database::prepare(const QString& sql) { return Statement(db_, sql); }

int Database::run(const QString& sql, const QVariantList& params) {
  Statement statement = prepare(sql);
  statement.bindAll(params);
  // Steps until done, so any rows the statement returns are discarded; the count is that of the
  // last completed statement on this connection.
  while (statement.step()) {
  }
  return sqlite3_changes(db_);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
  Statement statement = prepare(sql);
  statement.bindAll(params);
  return statement.step() ? statement.value(0) : QVariant();
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

QStringList Database::columnNames(const QString& table) {
  QStringList names;
  // table_info returns one row per column, with the column's name in column 1.
  Statement info = prepare("PRAGMA table_info(" + quoteName(table) + ")");
  while (info.step()) names << info.text(1);
  return names;
}

bool Database::hasTable(const QString& table) {
  // NOCASE matches the case-blind test of hasColumn.
  return scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", {table})
             .toLongLong() > 0;
}

bool Database::hasColumn(const QString& table, const QString& column) {
  for (const QString& name : columnNames(table))
    if (name.compare(column, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void Database::verifyReadable() { scalar("SELECT count(*) FROM sqlite_master"); }

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (done_) return;
  // The queued actions belong to the change being undone, so they are dropped before rolling back.
  db_.afterCommit_.clear();
  try {
    db_.exec("ROLLBACK");
  } catch (const SqliteError&) {
    // The transaction is already gone (the engine rolled it back itself).
  }
}

void Transaction::commit() {
  // If COMMIT throws, done_ stays false, and the destructor rolls back and drops the queued
  // actions.
  db_.exec("COMMIT");
  done_ = true;
  std::vector<std::function<void()>> actions;
  // Swapping first empties the queue, so an action that queues another leaves it for the next
  // commit instead of this loop.
  actions.swap(db_.afterCommit_);
  for (const auto& action : actions) action();
}

}  // namespace tubalyx
