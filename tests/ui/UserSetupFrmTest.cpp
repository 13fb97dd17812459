/*
 * Tests the user setup window by driving it with real mouse clicks and key events against a
 * temporary results database. The fixture logs a user in through UserAccounts and copies the
 * outcome into RunState. It then builds the window over the same accounts, state, site settings,
 * settings-file path and scripted prompter. Each test checks what the prompter was told, the grid
 * cells, and what the accounts or the re-read settings file now hold.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>

#include "TempDataFolder.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "app/UserAccounts.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "db/ResultsDatabase.h"
#include "ui/UserSetupFrm.h"

using namespace tubalyx;
using ui::TUserSetupFrm;

namespace {

class UserSetupFrmTest : public ::testing::Test {
 protected:
  // Logs in first so that RunState carries the name and admin flag before the window is built. The
  // checks are EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
  // returning void. The wait for exposure lets later clicks land on laid-out widgets.
  std::unique_ptr<TUserSetupFrm> open(const QString& name, const QString& password) {
    const LoginOutcome outcome = accounts.login(name, password);
    EXPECT_TRUE(outcome.accepted);
    state.loginUser = outcome.user.name;
    state.loginIsAdmin = outcome.user.isAdmin;
    auto window = std::make_unique<TUserSetupFrm>(accounts, state, settings, folder.paths().settingsFile(), prompter);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  // Clicks the tab's centre on the bar rather than setting the index, so the window can refuse the
  // change as it would for a user.
  static void clickTab(TUserSetupFrm& window, int index) {
    QTabBar* bar = window.pages()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  // Needs an item at (row, 0); an empty cell gives a null item.
  static void clickRow(TUserSetupFrm& window, int row) {
    QTableWidget* grid = window.userGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 0)).center());
  }
  // Key presses carrying the text, as an input method delivers Chinese characters.
  static void type(QLineEdit* box, const QString& text) {
    // Clearing first makes each call replace the box's text instead of appending to it.
    box->clear();
    for (const QChar c : text) {
      // Key code 0 with only text set, so the line edit inserts the event's text whatever the key.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(box, &press);
    }
  }
  // The item must exist; a missing cell dereferences null.
  static QString cell(TUserSetupFrm& window, int row, int column) {
    return window.userGrid()->item(row, column)->text();
  }

  TempDataFolder folder;
  ResultsDatabase results{folder.paths()};
  // The comma expression runs start() during member initialisation, so the tables exist before
  // `accounts`, declared next, is built. Moving `accounts` above this line would make it read the
  // users before they are set up.
  const bool started = (results.start(), true);  // before the accounts read the users
  // The callback given here ignores both strings it receives.
  UserAccounts accounts{results.db(), SystemClock::instance(), [](const QString&, const QString&) {}};
  RunState state;
  SiteSettings settings;
  ScriptedPrompter prompter;
};

}  // namespace

TEST_F(UserSetupFrmTest, AnAdministratorManagesUsersAndTheUnitName) {
  // The default administrator opens on page 0, and the click on tab 1 is refused with a message.
  auto window = open("TEVO", ResultsDatabase::defaultAdminPassword());
  EXPECT_EQ(window->windowTitle(), "系统设置");
  EXPECT_EQ(window->pages()->currentIndex(), 0);
  clickTab(*window, 1);
  EXPECT_EQ(prompter.texts(), QStringList({"管理员用户不能进入普通用户界面！"}));
  EXPECT_EQ(window->pages()->currentIndex(), 0);

  // The space is dropped from the name: "Li Ming" is listed as "LiMing". The new user starts
  // without the right, shown as "无".
  type(window->nameBox(), "Li Ming");
  type(window->passwordBox(), "ab cd");
  QTest::mouseClick(window->createButton(), Qt::LeftButton);
  ASSERT_EQ(window->userGrid()->rowCount(), 2);
  EXPECT_EQ(cell(*window, 1, 0), "LiMing");
  EXPECT_EQ(cell(*window, 1, 1), "无");
  // A second create with the same name, even with another password, is refused.
  type(window->passwordBox(), "x");
  QTest::mouseClick(window->createButton(), Qt::LeftButton);
  EXPECT_EQ(prompter.texts().last(), "与已有用户同名，不能建立！");

  // A row click shows its name and right; its password stays unknown.
  clickRow(*window, 0);
  EXPECT_EQ(window->nameBox()->text(), "TEVO");
  EXPECT_TRUE(window->passwordBox()->text().isEmpty());
  EXPECT_TRUE(window->adminChoice()->isChecked());
  // TEVO is the only administrator at this point, so the delete is refused.
  QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(prompter.texts().last(), "不能删除最后一个管理员用户！");

  clickRow(*window, 1);
  EXPECT_TRUE(window->normalChoice()->isChecked());
  // The admin choice is clicked but only "修改" is pressed, which leaves the right shown as "无".
  // Only the right button then applies it.
  QTest::mouseClick(window->adminChoice(), Qt::LeftButton);
  type(window->passwordBox(), "new pw");
  QTest::mouseClick(window->modifyButton(), Qt::LeftButton);
  EXPECT_EQ(cell(*window, 1, 1), "无");  // "修改" changes the password only
  EXPECT_TRUE(window->passwordBox()->text().isEmpty());
  QTest::mouseClick(window->rightButton(), Qt::LeftButton);
  EXPECT_EQ(cell(*window, 1, 1), "有__可开新用户");

  // Deleting oneself needs a Yes; with a second administrator it is allowed.
  clickRow(*window, 0);
  // The first answer is No, so the row count stays 2. The second is Yes, and TEVO may go because
  // LiMing is now an administrator.
  prompter.answerQuestions({false, true});
  QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
  EXPECT_EQ(prompter.texts().last(), "要删除的是当前登录用户“TEVO”，确定删除吗？");
  EXPECT_EQ(window->userGrid()->rowCount(), 2);
  QTest::mouseClick(window->deleteButton(), Qt::LeftButton);
  ASSERT_EQ(window->userGrid()->rowCount(), 1);
  EXPECT_EQ(cell(*window, 0, 0), "LiMing");
  // "new pw" was stored as "newpw", so spaces are also removed from passwords.
  EXPECT_TRUE(accounts.login("LiMing", "newpw").accepted);

  clickTab(*window, 2);
  EXPECT_EQ(window->pages()->currentIndex(), 2);
  // The unit name goes to the settings file, which is read back through a fresh SiteSettings.
  type(window->unitNameBox(), "市中心医院");
  QTest::mouseClick(window->saveButton(), Qt::LeftButton);
  SiteSettings reread;
  ASSERT_TRUE(ReadSiteSettings(reread, folder.paths().settingsFile()));
  EXPECT_EQ(reread.unitName(), "市中心医院");

  clickTab(*window, 3);
  // Tab 3 closes the window instead of showing a page.
  EXPECT_FALSE(window->isVisible());
}

// Creating an administrator leaves the right box on "有__可开新用户" while the grid's current row
// is a normal user; a password change of that row must leave the user normal.
TEST_F(UserSetupFrmTest, ANormalUserStaysNormalAfterModify) {
  // create returns an empty string on success.
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  auto window = open("TEVO", ResultsDatabase::defaultAdminPassword());
  clickRow(*window, 1);
  type(window->nameBox(), "chief");
  type(window->passwordBox(), "boss");
  QTest::mouseClick(window->adminChoice(), Qt::LeftButton);
  QTest::mouseClick(window->createButton(), Qt::LeftButton);
  ASSERT_EQ(window->userGrid()->rowCount(), 3);
  // The grid keeps row 1, the nurse, as its current row after the new administrator is added. The
  // modify below therefore acts on the nurse.
  ASSERT_EQ(window->userGrid()->currentRow(), 1);
  type(window->passwordBox(), "fresh");
  QTest::mouseClick(window->modifyButton(), Qt::LeftButton);
  EXPECT_EQ(cell(*window, 1, 1), "无");
  const LoginOutcome nurse = accounts.login("nurse", "fresh");
  EXPECT_TRUE(nurse.accepted);
  EXPECT_FALSE(nurse.user.isAdmin);
}

TEST_F(UserSetupFrmTest, ANormalUserChangesTheirOwnPasswordByTypingTheOldOne) {
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  // A normal user opens on page 1, with the name fixed and an empty, masked old-password box.
  auto window = open("nurse", "pw");
  EXPECT_EQ(window->pages()->currentIndex(), 1);
  EXPECT_EQ(window->userNameBox()->text(), "nurse");
  EXPECT_TRUE(window->userNameBox()->isReadOnly());
  EXPECT_TRUE(window->oldPasswordBox()->text().isEmpty());
  EXPECT_EQ(window->oldPasswordBox()->echoMode(), QLineEdit::Password);
  clickTab(*window, 0);
  EXPECT_EQ(prompter.texts(), QStringList({"普通用户不能进入管理员用户界面！"}));
  EXPECT_EQ(window->pages()->currentIndex(), 1);

  type(window->oldPasswordBox(), "pw");
  type(window->newPasswordBox(), "abc");
  // The new password and its confirmation differ, so the confirm is refused. "重写" then empties
  // both boxes.
  type(window->confirmationBox(), "abd");
  QTest::mouseClick(window->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(prompter.texts().last(), "确认密码错误！");
  QTest::mouseClick(window->rewriteButton(), Qt::LeftButton);
  EXPECT_TRUE(window->newPasswordBox()->text().isEmpty());
  EXPECT_TRUE(window->confirmationBox()->text().isEmpty());

  type(window->newPasswordBox(), "abc");
  type(window->confirmationBox(), "abc");
  // On success the old-password box is emptied and the new password works for login.
  QTest::mouseClick(window->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(prompter.texts().last(), "密码修改成功！");
  EXPECT_TRUE(window->oldPasswordBox()->text().isEmpty());
  EXPECT_TRUE(accounts.login("nurse", "abc").accepted);
}

// The full-width name an input method types beside "TEVO" is refused in the window too, and no
// row is added.
TEST_F(UserSetupFrmTest, AFullWidthLookAlikeOfAnExistingNameIsRefused) {
  auto window = open("TEVO", ResultsDatabase::defaultAdminPassword());
  // The full-width letters differ from "TEVO" only in width. The refusal names the existing user.
  type(window->nameBox(), "ＴＥＶＯ");
  type(window->passwordBox(), "pw");
  QTest::mouseClick(window->createButton(), Qt::LeftButton);
  EXPECT_EQ(prompter.texts().value(0), "与已有用户“TEVO”仅有全角半角或大小写之分，容易混淆，不能建立！");
  EXPECT_EQ(window->userGrid()->rowCount(), 1);
}
