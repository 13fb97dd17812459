#pragma once
// A small RAII layer over SQLite (SQLCipher's build, which also serves the encrypted log).
// Every value that comes from a user goes in through bind(), never into the statement text.
#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tubalyx {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(const QString& message, int code);
  int code() const { return code_; }
  QString text() const { return QString::fromUtf8(what()); }

 private:
  int code_;
};

class Statement {
 public:
  Statement(sqlite3* db, const QString& sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // Parameters are numbered from 1. A null QVariant binds NULL; strings bind as text;
  // integers and booleans as integers; doubles as reals.
  Statement& bind(int index, const QVariant& value);
  Statement& bindAll(const QVariantList& values);

  // Advances to the next row; false when done. Throws SqliteError on failure.
  bool step();
  void reset();

  int columnCount() const;
  QString columnName(int column) const;
  bool isNull(int column) const;
  QString text(int column) const;  // NULL reads as empty text
  qint64 int64(int column) const;
  double real(int column) const;
  QVariant value(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

  // Opens the file; with a key, the key call is made before anything is read.
  // Throws SqliteError (with the file name) when it cannot be opened or read.
  Database(const QString& path, Mode mode, const QByteArray& key = {});
  ~Database();
  Database(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // Runs one or more statements without parameters (schema, pragmas).
  void exec(const QString& sql);
  Statement prepare(const QString& sql);
  // Runs one statement with bound parameters; returns the number of changed rows.
  int run(const QString& sql, const QVariantList& params = {});
  // First column of the first row, or an invalid QVariant when there is none.
  QVariant scalar(const QString& sql, const QVariantList& params = {});

  qint64 lastInsertId() const;
  QStringList columnNames(const QString& table);
  bool hasTable(const QString& table);
  // Column test without regard to letter case, as older databases were written.
  bool hasColumn(const QString& table, const QString& column);

  // Reads the first page: throws when the file is not a database, is encrypted with
  // another key, or is damaged at its start.
  void verifyReadable();

  // True while a transaction is open on this connection.
  bool inTransaction() const;
  // Runs `action` once the open Transaction has committed (dropped when it rolls back): what
  // must only be told of a change that really happened.
  void afterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }

 private:
  friend class Transaction;
  QString path_;
  sqlite3* db_ = nullptr;
  std::vector<std::function<void()>> afterCommit_;
};

// Begins an immediate transaction; rolls back unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  bool done_ = false;
};

// Double quotes for a table or column name (names with "%" or Chinese letters included).
QString quoteName(const QString& name);

}  // namespace tubalyx
