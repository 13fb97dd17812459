#pragma once
// The users and their rights: the login check (hashed passwords, clear ones from older files
// upgraded at their first successful login, a wait after repeated failures counted per user in
// the database), and what administrators and users may change. Passwords are never kept in memory beyond one call.
// Every change of the user list — a user added or deleted, a right or a password changed — is
// written to the audit trail in the same transaction, under the logged-in user; a password
// change is recorded as having happened, never with the password or its hash.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "base/Clock.h"

namespace tubalyx {

class Database;
struct AuditActor;
struct UserRow;

struct UserEntry {
  qint64 id = 0;  // 0: nobody
  QString name;
  bool isAdmin = false;
};

struct LoginOutcome {
  bool accepted = false;
  UserEntry user;   // accepted: the row's trimmed name and its right
  QString refusal;  // refused: the message to show
};

// How a right reads in the user window and in the audit trail: "有__可开新用户" or "无".
QString RightText(bool isAdmin);

class UserAccounts {
 public:
  using LogWriter = std::function<void(const QString& operatorName, const QString& text)>;

  UserAccounts(Database& db, const Clock& clock, LogWriter log);

  // Every user in table order, without passwords.
  QList<UserEntry> users() const;
  QStringList userNames() const;

  // The picked name and typed password, both trimmed, against the rows of exactly that name in
  // table order: the first row whose password matches wins.
  LoginOutcome login(const QString& pickedName, const QString& typedPassword);
  const UserEntry& loggedIn() const { return loggedIn_; }
  // The results database the users live in, and who changes what now (for the user window's
  // own audited changes).
  Database& database() const { return db_; }
  AuditActor changeActor() const;

  // Administrator page. Each returns the message to show, or an empty text when done. A new
  // name may not look like an existing one (same UserNameKey).
  QString create(const QString& name, const QString& password, bool isAdmin);
  QString remove(qint64 id);
  // Why this row may not be deleted (empty: it may), so no question is asked for a refused delete.
  QString removalRefusal(qint64 id) const;
  // "修改": the row's password only (blanks removed); the right is never touched by it, so a
  // right box left showing another row's right cannot promote or demote anybody.
  QString modifyPassword(qint64 id, const QString& password);
  // The right changes only through its own action.
  QString changeRight(qint64 id, bool isAdmin);

  // Normal-user page: the logged-in user's own password. Empty text when changed.
  QString changeOwnPassword(const QString& oldPassword, const QString& newPassword, const QString& confirmation);

 private:
  QList<UserRow> rows() const;
  QList<UserRow> rowsNamed(const QString& name) const;
  int secondsToWait(const QList<UserRow>& named) const;
  void upgradeClearPassword(const UserRow& row, const QString& password);
  void forgetFailures(const QList<UserRow>& named);
  QString failedLogin(const QString& name, const QList<UserRow>& named);
  void log(const QString& text) const { log_(loggedIn_.name, text); }

  Database& db_;
  const Clock& clock_;
  LogWriter log_;
  UserEntry loggedIn_;
};

}  // namespace tubalyx
