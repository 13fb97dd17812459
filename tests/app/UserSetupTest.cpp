/*
 * Tests the user-setup logic after a real login against the fixture's accounts. Each right opens
 * its own page and is put back when it asks for the other one. Deleting the logged-in user needs a
 * yes, and the last administrator is refused. A unit name is saved trimmed to the settings file
 * with an audit row, or refused with a reason.
 */
#include <gtest/gtest.h>

#include "StoredAuditRows.h"
#include "UserFixture.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "app/UserSetup.h"
#include "base/Prompter.h"
#include "base/RunState.h"

using namespace tubalyx;

namespace {
class UserSetupTest : public UserFixture {
 protected:
  // Copies the accepted login's name and admin flag into state before building the setup, so the
  // setup sees who logged in and with which right; each call overwrites what an earlier call left
  // there.
  UserSetup open(const QString& name, const QString& password) {
    const LoginOutcome outcome = accounts.login(name, password);
    EXPECT_TRUE(outcome.accepted);
    state.loginUser = outcome.user.name;
    state.loginIsAdmin = outcome.user.isAdmin;
    return UserSetup(accounts, state, settings, folder.paths().settingsFile(), prompter);
  }
  RunState state;
  SiteSettings settings;
  ScriptedPrompter prompter;
};
}  // namespace

TEST_F(UserSetupTest, EachRightKeepsToItsOwnPageAndBothMaySetTheUnitName) {
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  // Each case gives the page the login opens, the page that right may not enter, the page
  // choosePage falls back to and the refusal text shown.
  const struct {
    QString name, password;
    UserPage opening, refused, putBack;
    QString refusal;
  } cases[] = {
      {"TEVO", ResultsDatabase::defaultAdminPassword(), UserPage::Administrator, UserPage::NormalUser,
       UserPage::Administrator, "管理员用户不能进入普通用户界面！"},
      {"nurse", "pw", UserPage::NormalUser, UserPage::Administrator, UserPage::NormalUser,
       "普通用户不能进入管理员用户界面！"},
  };
  // Both users may choose UnitName and Return, and choosing their own opening page gives an empty
  // refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const UserSetup setup = open(c.name, c.password);
    EXPECT_EQ(setup.openingPage(), c.opening);
    const PageChoice refused = setup.choosePage(c.refused);
    EXPECT_EQ(refused.page, c.putBack);
    EXPECT_EQ(refused.refusal, c.refusal);
    EXPECT_EQ(setup.choosePage(c.opening).refusal, "");
    EXPECT_EQ(setup.choosePage(UserPage::UnitName).page, UserPage::UnitName);
    EXPECT_EQ(setup.choosePage(UserPage::Return).page, UserPage::Return);
  }
}

TEST_F(UserSetupTest, DeletingTheLoggedInUserNeedsAYesAndOtherRowsGoAtOnce) {
  ASSERT_EQ(accounts.create("chief", "pw", true), "");
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  UserSetup setup = open("chief", "pw");
  // Index 0 is TEVO, 1 is chief and 2 is nurse, in creation order.
  ASSERT_EQ(setup.users().size(), 3);

  EXPECT_TRUE(setup.deleteUser(2));  // nurse: no question
  EXPECT_TRUE(prompter.asked().isEmpty());
  // Answers are taken in order: the first no keeps chief and the second yes deletes it, and only
  // one question text is recorded after the first call.
  prompter.answerQuestions({false, true});
  EXPECT_FALSE(setup.deleteUser(1));
  EXPECT_EQ(prompter.texts(), QStringList({"要删除的是当前登录用户“chief”，确定删除吗？"}));
  EXPECT_EQ(setup.users().size(), 2);
  EXPECT_TRUE(setup.deleteUser(1));
  EXPECT_EQ(setup.users().size(), 1);
  // With chief gone, TEVO is the only administrator left, so it is refused with a message instead
  // of a question.
  EXPECT_FALSE(setup.deleteUser(0));  // TEVO, the last administrator
  EXPECT_TRUE(prompter.wasTold("不能删除最后一个管理员用户！"));
}

TEST_F(UserSetupTest, TheUnitNameIsSavedTrimmedOrRefusedWhenTheFileCouldNotHoldIt) {
  UserSetup setup = open("TEVO", ResultsDatabase::defaultAdminPassword());
  EXPECT_TRUE(setup.saveUnitName("  市第一人民医院 检验科 "));
  SiteSettings reread;
  ASSERT_TRUE(ReadSiteSettings(reread, folder.paths().settingsFile()));
  EXPECT_EQ(reread.unitName(), "市第一人民医院 检验科");
  EXPECT_EQ(setup.unitName(), "市第一人民医院 检验科");
  EXPECT_EQ(StoredAuditRows(db()),
            QStringList({"修改系统设置 | HospitalName.txt | HospitalName.txt | 第1行 单位名称 |  | 市第一人民医院 检验科 | "}));
  EXPECT_EQ(QueryAudit(db(), {}).at(0).entry.user, "TEVO");

  // A line break and a character the settings file cannot hold are refused with two different
  // messages, and the saved name stays as it was.
  EXPECT_FALSE(setup.saveUnitName("two\nlines"));
  EXPECT_FALSE(setup.saveUnitName("\U0001F3E5"));
  EXPECT_EQ(prompter.texts(), QStringList({"单位名称不能含有控制字符！", "单位名称含有不能保存的字符！"}));
  EXPECT_EQ(setup.unitName(), "市第一人民医院 检验科");
}
