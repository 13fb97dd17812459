#pragma once
// Rows of UserList: the users, their plain-text passwords and the administrator right.
#include <QList>
#include <QString>

#include "db/Sqlite.h"

namespace tubalyx {

struct UserRow {
  qint64 id = 0;       // ID
  QString name;        // UserName
  QString password;    // PassWord
  bool isAdmin = false;  // Rights
};

// Every user in table order (ID order).
QList<UserRow> LoadUsers(Database& db);
// Appends a user; returns its ID.
qint64 AddUser(Database& db, const QString& name, const QString& password, bool isAdmin);
// Sets the password of the row with this ID; false when no such row exists.
bool ChangeUserPassword(Database& db, qint64 id, const QString& password);
// The row whose name and password match exactly (the logged-in user), or id 0 when none does.
qint64 FindUserId(Database& db, const QString& name, const QString& password);
bool DeleteUser(Database& db, qint64 id);

}  // namespace tubalyx
