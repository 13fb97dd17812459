/*
 * Reads and writes UserList rows one statement at a time. The failed-login counters are the
 * exception: they change for several rows inside one Transaction, so all the rows count or none
 * do.
 */
#include "db/UserTable.h"

namespace tubalyx {

QList<UserRow> LoadUsers(Database& db) {
  QList<UserRow> users;
  Statement rows =
      db.prepare("SELECT ID, UserName, PassWord, Rights, FailedLogins, LastFailedLogin FROM UserList ORDER BY ID");
  while (rows.step()) {
    // Rights written by older tools may be a text ("True"/"-1"); anything not false-like is true.
    const QString rights = rows.text(3).trimmed().toLower();
    // For example, "-1" or "true" make an administrator, while "", "0" or "False" do not.
    const bool isAdmin = !(rights.isEmpty() || rights == "0" || rights == "false");
    // A NULL FailedLogins reads as 0.
    users.append({rows.int64(0), rows.text(1), rows.text(2), isAdmin, static_cast<int>(rows.int64(4)), rows.text(5)});
  }
  return users;
}

qint64 AddUser(Database& db, const QString& name, const QString& password, bool isAdmin) {
  db.run("INSERT INTO UserList (UserName, PassWord, Rights) VALUES (?1, ?2, ?3)", {name, password, isAdmin ? 1 : 0});
  return db.lastInsertId();
}

bool ChangeUserPassword(Database& db, qint64 id, const QString& password) {
  return db.run("UPDATE UserList SET PassWord = ?1 WHERE ID = ?2", {password, id}) > 0;
}

bool ChangeUser(Database& db, qint64 id, const std::optional<QString>& password, bool isAdmin) {
  const int rights = isAdmin ? 1 : 0;
  // Without a password, only Rights changes and the stored password stays.
  if (!password) return db.run("UPDATE UserList SET Rights = ?1 WHERE ID = ?2", {rights, id}) > 0;
  return db.run("UPDATE UserList SET PassWord = ?1, Rights = ?2 WHERE ID = ?3", {*password, rights, id}) > 0;
}

bool DeleteUser(Database& db, qint64 id) { return db.run("DELETE FROM UserList WHERE ID = ?1", {id}) > 0; }

// Counted in SQL, so two programs failing at the same moment both count.
void RecordFailedLogin(Database& db, const QList<qint64>& ids, const QString& whenUtc) {
  Transaction transaction(db);
  // COALESCE lets a row whose count is NULL start at 1; an ID with no row changes nothing.
  for (const qint64 id : ids)
    db.run("UPDATE UserList SET FailedLogins = COALESCE(FailedLogins, 0) + 1, LastFailedLogin = ?1 WHERE ID = ?2",
           {whenUtc, id});
  transaction.commit();
}

void ClearFailedLogins(Database& db, const QList<qint64>& ids) {
  Transaction transaction(db);
  // Rows already at zero are skipped and keep their LastFailedLogin; a NULL count is skipped too,
  // since NULL <> 0 is not true.
  for (const qint64 id : ids)
    db.run("UPDATE UserList SET FailedLogins = 0, LastFailedLogin = '' WHERE ID = ?1 AND FailedLogins <> 0", {id});
  transaction.commit();
}

}  // namespace tubalyx
