#include "app/UserAccounts.h"

#include <algorithm>
#include <exception>

#include "db/PasswordHash.h"
#include "app/LoginThrottle.h"
#include "app/UserTextRules.h"
#include "db/AuditActions.h"
#include "db/AuditTrail.h"
#include "db/UserTable.h"

namespace tubalyx {

namespace {

// A stored hash is verified; a clear password of an older file is compared as it stands.
bool PasswordMatches(const QString& stored, const QString& typed) {
  return IsPasswordHash(stored) ? VerifyPasswordHash(stored, typed) : stored.trimmed() == typed;
}

// A locked or damaged database, or a machine out of memory for the hash, is told to the user
// as a message instead of escaping into the event loop.
template <class Action>
QString Guarded(Action action) {
  try {
    return action();
  } catch (const std::exception& e) {
    return "用户数据读写失败：" + QString::fromUtf8(e.what());
  }
}

QList<qint64> IdsOf(const QList<UserRow>& rows) {
  QList<qint64> ids;
  for (const UserRow& row : rows) ids.append(row.id);
  return ids;
}

const UserRow* FindRow(const QList<UserRow>& rows, qint64 id) {
  for (const UserRow& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

int AdministratorCount(const QList<UserRow>& rows) {
  int count = 0;
  for (const UserRow& row : rows) count += row.isAdmin ? 1 : 0;
  return count;
}

const QString kUserTable = QStringLiteral("UserList");

// That the password of `name` was changed, and by whom (the actor): never the password or its hash.
AuditEntry PasswordChangeRow(const AuditActor& actor, const QString& name) {
  return AuditRow(actor, audit::kPasswordChange, kUserTable, name, QStringLiteral("PassWord"), {},
                  QStringLiteral("已修改"));
}

// A user as the trail records its creation or deletion: the name and the right, no password.
QMap<QString, QString> UserFields(const QString& name, bool isAdmin) {
  return {{QStringLiteral("UserName"), name}, {QStringLiteral("Rights"), RightText(isAdmin)}};
}

}  // namespace

QString RightText(bool isAdmin) { return isAdmin ? QStringLiteral("有__可开新用户") : QStringLiteral("无"); }

AuditActor UserAccounts::changeActor() const { return {loggedIn_.name, {}, clock_.now()}; }

UserAccounts::UserAccounts(Database& db, const Clock& clock, LogWriter log)
    : db_(db), clock_(clock), log_(std::move(log)) {}

QList<UserRow> UserAccounts::rows() const { return LoadUsers(db_); }

QList<UserEntry> UserAccounts::users() const {
  QList<UserEntry> entries;
  for (const UserRow& row : rows()) entries.append({row.id, row.name, row.isAdmin});
  return entries;
}

QStringList UserAccounts::userNames() const {
  QStringList names;
  for (const UserRow& row : rows()) names << row.name;
  return names;
}

// Rows whose name is exactly the picked one: the look-alike name of another user (ＴＥＶＯ beside
// TEVO) is another account and never reaches this one.
QList<UserRow> UserAccounts::rowsNamed(const QString& name) const {
  QList<UserRow> named;
  for (const UserRow& row : rows())
    if (row.name.trimmed() == name) named.append(row);
  return named;
}

LoginOutcome UserAccounts::login(const QString& pickedName, const QString& typedPassword) {
  const QString name = pickedName.trimmed();
  const QString typed = typedPassword.trimmed();
  LoginOutcome outcome;
  outcome.refusal = Guarded([&]() -> QString {
    const QList<UserRow> named = rowsNamed(name);
    if (const int wait = secondsToWait(named); wait > 0)
      return QString("连续多次密码错误，请等待%1秒后再试！").arg(wait);
    for (const UserRow& row : named) {
      if (!PasswordMatches(row.password, typed)) continue;
      if (!IsPasswordHash(row.password)) upgradeClearPassword(row, typed);
      forgetFailures(named);
      loggedIn_ = {row.id, row.name.trimmed(), row.isAdmin};
      outcome.accepted = true;
      outcome.user = loggedIn_;
      return {};
    }
    return failedLogin(name, named);
  });
  return outcome;
}

// Rows sharing a name (older files allow it) share one count: the longest run decides.
int UserAccounts::secondsToWait(const QList<UserRow>& named) const {
  int wait = 0;
  for (const UserRow& row : named)
    wait = std::max(wait, LoginThrottle::SecondsToWait(row.failedLogins, row.lastFailedLogin, clock_.now()));
  return wait;
}

QString UserAccounts::failedLogin(const QString& name, const QList<UserRow>& named) {
  if (named.isEmpty()) return "密码错误！";  // no such user: nothing to count against
  RecordFailedLogin(db_, IdsOf(named), LoginThrottle::TimeText(clock_.now()));
  int inRow = 0;
  for (const UserRow& row : named) inRow = std::max(inRow, row.failedLogins + 1);
  if (LoginThrottle::StartsWait(inRow))
    log(QString("用户%1连续%2次密码错误，登录等待%3秒！").arg(name).arg(inRow).arg(LoginThrottle::kWaitSeconds));
  return "密码错误！";
}

// The login stands even when the count cannot be cleared now; it is cleared at a later login.
void UserAccounts::forgetFailures(const QList<UserRow>& named) {
  try {
    ClearFailedLogins(db_, IdsOf(named));
  } catch (const std::exception& e) {
    log_(named.value(0).name.trimmed(), "密码错误次数未能清除：" + QString::fromUtf8(e.what()));
  }
}

// The password was right, so the login stands even when the hash cannot be written now: the
// row keeps its clear password and is upgraded at a later login.
void UserAccounts::upgradeClearPassword(const UserRow& row, const QString& password) {
  try {
    ChangeUserPassword(db_, row.id, HashPassword(password));
  } catch (const std::exception& e) {
    log_(row.name.trimmed(), "密码未能加密保存：" + QString::fromUtf8(e.what()));
  }
}

QString UserAccounts::create(const QString& name, const QString& password, bool isAdmin) {
  const QString cleanName = RemoveBlanks(name);
  const QString cleanPassword = RemoveBlanks(password);
  if (QString problem = UserNameProblem(cleanName); !problem.isEmpty()) return problem;
  if (QString problem = PasswordProblem(cleanPassword); !problem.isEmpty()) return problem;
  return Guarded([&]() -> QString {
    const QString key = UserNameKey(cleanName);
    for (const UserRow& row : rows()) {
      const QString existing = row.name.trimmed();
      if (existing == cleanName) return "与已有用户同名，不能建立！";
      if (UserNameKey(existing) == key)
        return "与已有用户“" + existing + "”仅有全角半角或大小写之分，容易混淆，不能建立！";
    }
    const QString hash = HashPassword(cleanPassword);
    Transaction transaction(db_);
    AddUser(db_, cleanName, hash, isAdmin);
    AppendAuditRows(db_, FieldChangeRows(changeActor(), audit::kAddUser, kUserTable, cleanName, {},
                                         UserFields(cleanName, isAdmin)));
    transaction.commit();
    log("建立新用户：" + cleanName);
    return {};
  });
}

// Without an administrator nobody could manage users again, so the last one stays.
QString UserAccounts::removalRefusal(qint64 id) const {
  return Guarded([&]() -> QString {
    const QList<UserRow> all = rows();
    const UserRow* row = FindRow(all, id);
    if (!row) return "该用户已不存在！";
    if (row->isAdmin && AdministratorCount(all) == 1) return "不能删除最后一个管理员用户！";
    return {};
  });
}

QString UserAccounts::remove(qint64 id) {
  if (QString refusal = removalRefusal(id); !refusal.isEmpty()) return refusal;
  return Guarded([&]() -> QString {
    const QList<UserRow> all = rows();
    const UserRow* row = FindRow(all, id);
    const QString name = row->name.trimmed();
    Transaction transaction(db_);
    DeleteUser(db_, id);
    AppendAuditRows(db_, FieldChangeRows(changeActor(), audit::kDeleteUser, kUserTable, name,
                                         UserFields(name, row->isAdmin), {}));
    transaction.commit();
    log("删除用户：" + name);
    return {};
  });
}

QString UserAccounts::modifyPassword(qint64 id, const QString& password) {
  const QString cleanPassword = RemoveBlanks(password);
  if (QString problem = PasswordProblem(cleanPassword); !problem.isEmpty()) return problem;
  return Guarded([&]() -> QString {
    const QList<UserRow> all = rows();
    const UserRow* row = FindRow(all, id);
    if (!row) return "该用户已不存在！";
    const QString hash = HashPassword(cleanPassword);
    Transaction transaction(db_);
    ChangeUserPassword(db_, id, hash);
    AppendAuditRows(db_, {PasswordChangeRow(changeActor(), row->name.trimmed())});
    transaction.commit();
    log("修改用户密码：" + row->name.trimmed());
    return {};
  });
}

QString UserAccounts::changeRight(qint64 id, bool isAdmin) {
  return Guarded([&]() -> QString {
    const QList<UserRow> all = rows();
    const UserRow* row = FindRow(all, id);
    if (!row) return "该用户已不存在！";
    if (row->isAdmin == isAdmin) return {};
    if (row->isAdmin && AdministratorCount(all) == 1) return "不能取消最后一个管理员用户的权限！";
    Transaction transaction(db_);
    ChangeUser(db_, id, std::nullopt, isAdmin);
    AppendAuditRows(db_, {AuditRow(changeActor(), audit::kUserRights, kUserTable, row->name.trimmed(),
                                   QStringLiteral("Rights"), RightText(row->isAdmin), RightText(isAdmin))});
    transaction.commit();
    log("修改用户权限：" + row->name.trimmed() + (isAdmin ? "（有__可开新用户）" : "（无）"));
    return {};
  });
}

QString UserAccounts::changeOwnPassword(const QString& oldPassword, const QString& newPassword,
                                        const QString& confirmation) {
  const QString fresh = newPassword.trimmed();
  if (fresh != confirmation.trimmed()) return "确认密码错误！";
  if (QString problem = PasswordProblem(fresh); !problem.isEmpty()) return problem;
  return Guarded([&]() -> QString {
    const QList<UserRow> all = rows();
    // Found by its row number, so a user deleted meanwhile changes nobody else's password.
    const UserRow* row = FindRow(all, loggedIn_.id);
    if (!row) return "当前登录用户已被删除，密码未修改！";
    if (!PasswordMatches(row->password, oldPassword.trimmed())) return "旧密码错误！";
    const QString hash = HashPassword(fresh);
    Transaction transaction(db_);
    ChangeUserPassword(db_, row->id, hash);
    AppendAuditRows(db_, {PasswordChangeRow(changeActor(), row->name.trimmed())});
    transaction.commit();
    log("修改密码！");
    return {};
  });
}

}  // namespace tubalyx
