/*
 * Sits between the user window and UserAccounts. Each administrator action turns a grid row into a
 * user id and asks UserAccounts to make the change. It then rereads the cached list through done()
 * and shows any refusal through Prompter. The page rule reads only the login right in RunState.
 * The unit name is edited on a copy of the site settings and written through ChangeSiteSettings
 * under the current actor.
 */
#include "app/UserSetup.h"

#include "app/UserTextRules.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsChange.h"
#include "db/AuditTrail.h"
#include "base/Prompter.h"
#include "base/RunState.h"

namespace tubalyx {

// The user list is read once here; the grid's rows index this snapshot until the next action
// rereads it.
UserSetup::UserSetup(UserAccounts& accounts, const RunState& state, SiteSettings& settings, QString settingsPath,
                     Prompter& prompter)
    : accounts_(accounts),
      state_(state),
      settings_(settings),
      settingsPath_(std::move(settingsPath)),
      prompter_(prompter),
      users_(accounts.users()) {}

UserPage UserSetup::openingPage() const {
  return state_.loginIsAdmin ? UserPage::Administrator : UserPage::NormalUser;
}

PageChoice UserSetup::choosePage(UserPage wanted) const {
  // An administrator asking for the normal page is sent to the administrator page with a message,
  // and a normal user asking for the administrator page is sent to the normal page. UnitName and
  // Return pass unchanged for either right.
  if (wanted == UserPage::NormalUser && state_.loginIsAdmin)
    return {UserPage::Administrator, "管理员用户不能进入普通用户界面！"};
  if (wanted == UserPage::Administrator && !state_.loginIsAdmin)
    return {UserPage::NormalUser, "普通用户不能进入管理员用户界面！"};
  return {wanted, {}};
}

QString UserSetup::rightText(bool isAdmin) { return RightText(isAdmin); }

// Shows a refusal; after a change the list is read again so the grid shows the table as it is.
bool UserSetup::done(const QString& refusal) {
  // The list is reread before the refusal check, so even a refused action shows rows that were
  // added or deleted elsewhere meanwhile.
  users_ = accounts_.users();
  if (refusal.isEmpty()) return true;
  prompter_.error(refusal);
  return false;
}

const UserEntry* UserSetup::rowAt(int row) const {
  // A negative or past-the-end row gives null, and each row action then returns false without a
  // message or a refresh.
  return row >= 0 && row < users_.size() ? &users_[row] : nullptr;
}

bool UserSetup::createUser(const QString& name, const QString& password, bool isAdmin) {
  return done(accounts_.create(name, password, isAdmin));
}

bool UserSetup::deleteUser(int row) {
  const UserEntry* user = rowAt(row);
  if (!user) return false;
  if (QString refusal = accounts_.removalRefusal(user->id); !refusal.isEmpty()) return done(refusal);
  // Deleting the logged-in user needs confirmation; declining returns false and leaves the cached
  // list as it was.
  if (user->id == accounts_.loggedIn().id && !prompter_.question("要删除的是当前登录用户“" + user->name + "”，确定删除吗？"))
    return false;
  return done(accounts_.remove(user->id));
}

bool UserSetup::modifyUser(int row, const QString& password) {
  const UserEntry* user = rowAt(row);
  if (!user) return false;
  return done(accounts_.modifyPassword(user->id, password));
}

bool UserSetup::changeUserRight(int row, bool isAdmin) {
  const UserEntry* user = rowAt(row);
  if (!user) return false;
  return done(accounts_.changeRight(user->id, isAdmin));
}

QString UserSetup::loginUser() const { return state_.loginUser; }

bool UserSetup::changeOwnPassword(const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
  // Failures are shown by done(); only success gets this extra confirmation.
  if (!done(accounts_.changeOwnPassword(oldPassword, newPassword, confirmation))) return false;
  prompter_.information("密码修改成功！");
  return true;
}

QString UserSetup::unitName() const { return settings_.unitName(); }

bool UserSetup::saveUnitName(const QString& text) {
  const QString name = text.trimmed();
  if (QString problem = UnitNameProblem(name); !problem.isEmpty()) {
    prompter_.error(problem);
    return false;
  }
  SiteSettings changed = settings_;
  changed.unitName() = name;
  // An unchanged name is compared over all setting lines, so it writes nothing, records no audit
  // row and still counts as success.
  if (changed.lines == settings_.lines) return true;
  // The name heads the printed reports but decides no result: recorded, no reason asked.
  AuditActor actor = accounts_.changeActor();
  // The actor's user is taken from RunState's login name instead of the name UserAccounts holds.
  actor.user = state_.loginUser;
  QString error;
  if (!ChangeSiteSettings(accounts_.database(), actor, settings_, changed, settingsPath_, &error)) {
    prompter_.error("单位名称保存失败：" + error);  // memory and file keep telling the same name
    return false;
  }
  // settings_ is a reference, so this assignment updates the caller's settings object, and only
  // after the save has succeeded.
  settings_ = changed;
  return true;
}

}  // namespace tubalyx
