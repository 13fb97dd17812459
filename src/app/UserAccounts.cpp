#include "app/UserAccounts.h"

#include <exception>

#include "app/PasswordHash.h"
#include "app/UserTextRules.h"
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

}  // namespace

UserAccounts::UserAccounts(Database& db, const Clock& clock, LogWriter log)
    : db_(db), log_(std::move(log)), throttle_(clock) {}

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

LoginOutcome UserAccounts::login(const QString& pickedName, const QString& typedPassword) {
  if (const int wait = throttle_.secondsToWait(); wait > 0)
    return {false, {}, QString("连续多次密码错误，请等待%1秒后再试！").arg(wait)};
  const QString name = pickedName.trimmed();
  const QString typed = typedPassword.trimmed();
  LoginOutcome outcome;
  outcome.refusal = Guarded([&]() -> QString {
    for (const UserRow& row : rows()) {
      if (row.name.trimmed() != name || !PasswordMatches(row.password, typed)) continue;
      if (!IsPasswordHash(row.password)) upgradeClearPassword(row, typed);
      throttle_.succeeded();
      loggedIn_ = {row.id, row.name.trimmed(), row.isAdmin};
      outcome.accepted = true;
      outcome.user = loggedIn_;
      return {};
    }
    return failedLogin();
  });
  return outcome;
}

QString UserAccounts::failedLogin() {
  if (throttle_.failed())
    log(QString("连续%1次密码错误，登录等待%2秒！").arg(throttle_.failuresInRow()).arg(LoginThrottle::kWaitSeconds));
  return "密码错误！";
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
    for (const UserRow& row : rows())
      if (row.name.trimmed() == cleanName) return "与已有用户同名，不能建立！";
    AddUser(db_, cleanName, HashPassword(cleanPassword), isAdmin);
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
    DeleteUser(db_, id);
    log("删除用户：" + FindRow(all, id)->name.trimmed());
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
    ChangeUserPassword(db_, id, HashPassword(cleanPassword));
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
    ChangeUser(db_, id, std::nullopt, isAdmin);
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
    ChangeUserPassword(db_, row->id, HashPassword(fresh));
    log("修改密码！");
    return {};
  });
}

}  // namespace tubalyx
