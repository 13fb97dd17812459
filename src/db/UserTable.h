#pragma once
// Rows of UserList: the users, their password texts and the administrator right. A password
// text is a salted hash, or a clear password in files written before hashing was introduced.
#include <QList>
#include <QString>
#include <optional>

#include "db/Sqlite.h"

namespace tubalyx {

struct UserRow {
  qint64 id = 0;       // ID
  QString name;        // UserName
  QString password;    // PassWord (hash, or clear in older files)
  bool isAdmin = false;  // Rights
  int failedLogins = 0;  // FailedLogins: wrong passwords in a row under this name
  QString lastFailedLogin;  // LastFailedLogin: UTC time of the last one (ISO 8601), or empty
};

// Every user in table order (ID order).
QList<UserRow> LoadUsers(Database& db);
// Appends a user; returns its ID.
qint64 AddUser(Database& db, const QString& name, const QString& password, bool isAdmin);
// Sets the password of the row with this ID; false when no such row exists.
bool ChangeUserPassword(Database& db, qint64 id, const QString& password);
// Sets the right of the row, and its password when one is given, in one statement; false when
// no such row exists.
bool ChangeUser(Database& db, qint64 id, const std::optional<QString>& password, bool isAdmin);
bool DeleteUser(Database& db, qint64 id);
// One more wrong password for each of these rows, at `whenUtc` (ISO 8601).
void RecordFailedLogin(Database& db, const QList<qint64>& ids, const QString& whenUtc);
// A right password: the rows' counts start again.
void ClearFailedLogins(Database& db, const QList<qint64>& ids);

}  // namespace tubalyx
