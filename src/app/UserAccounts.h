#pragma once
// The users and their rights: the login check (hashed passwords, clear ones from older files
// upgraded at their first successful login, a wait after repeated failures), and what
// administrators and users may change. Passwords are never kept in memory beyond one call.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/LoginThrottle.h"
#include "base/Clock.h"

namespace tubalyx {

class Database;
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

class UserAccounts {
 public:
  using LogWriter = std::function<void(const QString& operatorName, const QString& text)>;

  UserAccounts(Database& db, const Clock& clock, LogWriter log);

  // Every user in table order, without passwords.
  QList<UserEntry> users() const;
  QStringList userNames() const;

  // The picked name and typed password, both trimmed, against the rows in table order: the
  // first row whose name and password match wins.
  LoginOutcome login(const QString& pickedName, const QString& typedPassword);
  const UserEntry& loggedIn() const { return loggedIn_; }

  // Administrator page. Each returns the message to show, or an empty text when done.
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
  void upgradeClearPassword(const UserRow& row, const QString& password);
  QString failedLogin();
  void log(const QString& text) const { log_(loggedIn_.name, text); }

  Database& db_;
  LogWriter log_;
  LoginThrottle throttle_;
  UserEntry loggedIn_;
};

}  // namespace tubalyx
