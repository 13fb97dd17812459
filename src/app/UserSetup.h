#pragma once
// The rules of the user window "系统设置": which page each right may use, the administrator's
// user list and its three actions, the normal user's own password, and the unit name. The
// window only binds its controls to this object; messages and questions go through Prompter.
#include <QList>
#include <QString>

#include "app/UserAccounts.h"

namespace tubalyx {

class Prompter;
struct RunState;
struct SiteSettings;

// The window's tabs, in their order.
enum class UserPage { Administrator = 0, NormalUser = 1, UnitName = 2, Return = 3 };

struct PageChoice {
  UserPage page;    // the page to show; Return: the window closes
  QString refusal;  // the error to show once that page is in front, or empty
};

class UserSetup {
 public:
  UserSetup(UserAccounts& accounts, const RunState& state, SiteSettings& settings, QString settingsPath,
            Prompter& prompter);

  UserPage openingPage() const;
  // The page rule. It only decides, so the window can put the allowed page in front before the
  // error is shown and the forbidden page is never seen behind the message.
  PageChoice choosePage(UserPage wanted) const;

  // Administrator page. Rows index users() as last shown; each action refreshes the list.
  const QList<UserEntry>& users() const { return users_; }
  static QString rightText(bool isAdmin);  // "有__可开新用户" or "无"
  bool createUser(const QString& name, const QString& password, bool isAdmin);
  bool deleteUser(int row);
  // "修改" sets the password only; "修改权限" sets the right only.
  bool modifyUser(int row, const QString& password);
  bool changeUserRight(int row, bool isAdmin);

  // Normal-user page.
  QString loginUser() const;
  bool changeOwnPassword(const QString& oldPassword, const QString& newPassword, const QString& confirmation);

  // Unit-name page: site settings line 1, rewritten to the file at once.
  QString unitName() const;
  bool saveUnitName(const QString& text);

 private:
  bool done(const QString& refusal);
  const UserEntry* rowAt(int row) const;

  UserAccounts& accounts_;
  const RunState& state_;
  SiteSettings& settings_;
  QString settingsPath_;
  Prompter& prompter_;
  QList<UserEntry> users_;
};

}  // namespace tubalyx
