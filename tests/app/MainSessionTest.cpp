#include <gtest/gtest.h>

#include "UserFixture.h"
#include "app/MainSession.h"

using namespace tubalyx;

namespace {
// Clear passwords as an older database holds them; two rows share the name "li".
class MainSessionTest : public UserFixture {
 protected:
  bool seedOlderRows() {
    ChangeUserPassword(db(), row(0).id, "abcd1234");
    AddUser(db(), "li", "pw", false);
    AddUser(db(), "li", "second", true);
    return true;
  }
  QStringList texts() const { return logTexts(); }
  const bool seeded = seedOlderRows();  // before the session reads the picker's names
  RunState state;
  QList<Logged>& log = logged;
  MainSession session{state, accounts, "/data", "3.0.0.10",
                      [this](const QString& op, const QString& text) { logged.push_back({op, text}); }};
};
}  // namespace

TEST_F(MainSessionTest, LoginTrimsButKeepsLetterCaseAndFirstMatchingRowWins) {
  EXPECT_EQ(session.userNames(), QStringList({"TEVO", "li", "li"}));
  EXPECT_FALSE(session.login("TEVO", "ABCD1234"));
  EXPECT_EQ(session.loginRefusal(), "密码错误！");
  EXPECT_TRUE(session.controls().loginVisible);
  EXPECT_TRUE(session.login(" li ", "  second "));
  EXPECT_EQ(state.loginUser, "li");
  EXPECT_TRUE(state.loginIsAdmin);  // the row whose password matched, not the first "li"
  EXPECT_EQ(state.userFolder, "/data/li");
  EXPECT_EQ(session.controls().status, "登陆用户:  li ");
  EXPECT_FALSE(session.controls().loginVisible);
  EXPECT_TRUE(session.controls().menuImportEnabled);
}

TEST_F(MainSessionTest, LogEntriesCarryTheOperatorKnownAtTheirTime) {
  session.activated();
  session.login("TEVO", "abcd1234");
  ASSERT_EQ(texts(), QStringList({"进入软件！", "软件版本：3.0.0.10", "点击临床检查！"}));
  EXPECT_EQ(log[0].op, "");
  EXPECT_EQ(log[1].op, "");  // written before the password test
  EXPECT_EQ(log[2].op, "TEVO");
}

TEST_F(MainSessionTest, ModeSetsCaptionsAndTargets) {
  ASSERT_TRUE(session.login("TEVO", "abcd1234"));
  EXPECT_EQ(session.controls().secondCaption, "临床检查数据报告");
  EXPECT_EQ(session.controls().thirdCaption, "临床检查数据分析");
  EXPECT_EQ(session.secondButton(), WorkWindow::ClinicalReport);
  EXPECT_EQ(session.thirdButton(), WorkWindow::ClinicalAnalysis);
  session.setMode(WorkMode::Product);
  EXPECT_EQ(session.controls().firstCaption, "器械检查数据采集");
  EXPECT_EQ(session.secondButton(), WorkWindow::ProductAnalysis);
  EXPECT_EQ(session.thirdButton(), WorkWindow::None);
  EXPECT_TRUE(texts().contains("点击器械检查！"));
  EXPECT_TRUE(texts().endsWith("点击数据报告！"));
}

TEST_F(MainSessionTest, SearchLocksTheWindowAndOneAcquisitionPerRun) {
  ASSERT_TRUE(session.login("TEVO", "abcd1234"));
  EXPECT_EQ(session.startAcquisition(), WorkWindow::ClinicalAcquisition);
  session.searchProgress("扫描COM2...");
  EXPECT_EQ(session.controls().scanPanelText, "扫描COM2...");
  EXPECT_FALSE(session.mayClose());
  EXPECT_FALSE(session.controls().exitEnabled);
  session.searchFinished(false);
  EXPECT_TRUE(session.mayClose());
  EXPECT_TRUE(session.controls().firstEnabled);
  session.searchProgress("");
  EXPECT_FALSE(session.controls().scanPanelVisible);

  session.startAcquisition();
  session.searchFinished(true);
  EXPECT_FALSE(session.mayClose());  // the acquisition window is open
  session.acquisitionClosed(WorkWindow::ClinicalAcquisition);
  EXPECT_TRUE(session.mayClose());
  EXPECT_FALSE(session.controls().firstEnabled);
  EXPECT_TRUE(session.controls().secondEnabled);
}

// Coming back from another program is no activation of this one: no entry, and the raw-reply
// switch stays as it was; the next activation of its own writes the entry again.
TEST_F(MainSessionTest, ReturningFromAnotherProgramWritesNothing) {
  session.activated();
  state.rawReplyLogging = true;
  session.programLeft();
  session.activated();
  EXPECT_TRUE(state.rawReplyLogging);
  session.programLeft();
  session.programReturned();  // came back to another window of the program
  session.activated();        // a work window closed
  EXPECT_FALSE(state.rawReplyLogging);
  EXPECT_EQ(texts(), QStringList({"进入软件！", "进入软件！"}));
}

// What each acquisition gives back when its window closes: both keep the acquisition button
// disabled (one acquisition per run); only the clinical one gives the menus back.
TEST_F(MainSessionTest, EachAcquisitionGivesBackItsOwnControlsWhenItsWindowCloses) {
  struct Case {
    WorkMode mode;
    WorkWindow window;
    bool menus;
    bool systemSetup;
  };
  for (const Case& c : {Case{WorkMode::Clinical, WorkWindow::ClinicalAcquisition, true, false},
                        Case{WorkMode::Product, WorkWindow::ProductAcquisition, false, true}}) {
    RunState run;
    MainSession fresh{run, accounts, "/data", "3.0.0.10", [](const QString&, const QString&) {}};
    ASSERT_TRUE(fresh.login("TEVO", "abcd1234"));
    fresh.setMode(c.mode);
    ASSERT_EQ(fresh.startAcquisition(), c.window);
    fresh.searchFinished(true);
    fresh.acquisitionClosed(c.window);
    const MainControls& after = fresh.controls();
    EXPECT_FALSE(after.firstEnabled);
    EXPECT_TRUE(after.secondEnabled && after.thirdEnabled && after.exitEnabled && after.modeGroupEnabled);
    EXPECT_EQ(after.menuUsersEnabled, c.menus);
    EXPECT_EQ(after.menuImportEnabled, c.menus);
    EXPECT_EQ(after.menuAboutEnabled, c.menus);
    EXPECT_EQ(after.systemSetupEnabled, c.systemSetup);
    EXPECT_TRUE(fresh.mayClose());
  }
}

// The operation log names patients: the hot spot opens it only once somebody has logged in.
TEST_F(MainSessionTest, TheLogViewerIsOpenOnlyAfterALogin) {
  EXPECT_FALSE(session.controls().logViewerEnabled);
  EXPECT_FALSE(session.login("TEVO", "wrong"));
  EXPECT_FALSE(session.controls().logViewerEnabled);
  ASSERT_TRUE(session.login("TEVO", "abcd1234"));
  EXPECT_TRUE(session.controls().logViewerEnabled);
}

// A program that only looks (another one holds the data folder) opens nothing that acquires,
// stores, edits or deletes, in either mode, and says so beside the user's name.
TEST_F(MainSessionTest, AReadOnlyProgramOffersOnlyWindowsThatWriteNothing) {
  RunState run;
  MainSession looking{run, accounts, "/data", "3.0.0.10", [](const QString&, const QString&) {}, true};
  ASSERT_TRUE(looking.login("TEVO", "abcd1234"));
  EXPECT_EQ(looking.controls().status, "登陆用户: TEVO（只读）");
  EXPECT_TRUE(looking.controls().logViewerEnabled);
  const struct {
    WorkMode mode;
    bool second, third;
  } cases[] = {{WorkMode::Clinical, true, false}, {WorkMode::Product, false, true}, {WorkMode::Clinical, true, false}};
  for (const auto& c : cases) {
    looking.setMode(c.mode);
    const MainControls& shown = looking.controls();
    EXPECT_FALSE(shown.firstEnabled);
    EXPECT_FALSE(shown.menuUsersEnabled || shown.systemSetupEnabled || shown.menuImportEnabled);
    EXPECT_EQ(shown.secondEnabled, c.second);
    EXPECT_EQ(shown.thirdEnabled, c.third);
    EXPECT_TRUE(shown.menuAboutEnabled && shown.modeGroupEnabled && shown.exitEnabled);
  }
  EXPECT_TRUE(looking.mayOpen(WorkWindow::ClinicalReport));
  for (const WorkWindow writes : {WorkWindow::ClinicalAcquisition, WorkWindow::ProductAcquisition,
                                  WorkWindow::ClinicalAnalysis, WorkWindow::ProductAnalysis})
    EXPECT_FALSE(looking.mayOpen(writes));
  EXPECT_TRUE(session.mayOpen(WorkWindow::ClinicalAnalysis));
}

// The audit trail names every change and who made it: only an administrator opens it, never
// while the ports are searched, and (as it writes nothing) after either acquisition and in a
// program that only looks.
TEST_F(MainSessionTest, OnlyAnAdministratorOpensTheAuditTrailAndNeverDuringASearch) {
  struct Case {
    const char* user;
    const char* password;
    bool readOnly;
    WorkMode mode;
    bool admin;
  };
  for (const Case& c : {Case{"TEVO", "abcd1234", false, WorkMode::Clinical, true},
                        Case{"TEVO", "abcd1234", false, WorkMode::Product, true},
                        Case{"TEVO", "abcd1234", true, WorkMode::Clinical, true},
                        Case{"li", "pw", false, WorkMode::Clinical, false}}) {
    SCOPED_TRACE(std::string(c.user) + (c.readOnly ? " read-only" : "") + (c.mode == WorkMode::Product ? " product" : ""));
    RunState run;
    MainSession fresh{run, accounts, "/data", "3.0.0.10", [](const QString&, const QString&) {}, c.readOnly};
    EXPECT_FALSE(fresh.controls().menuAuditEnabled);  // before the login
    ASSERT_TRUE(fresh.login(c.user, c.password));
    fresh.setMode(c.mode);
    EXPECT_EQ(fresh.controls().menuAuditEnabled, c.admin);
    if (c.readOnly) continue;
    const WorkWindow acquisition = fresh.startAcquisition();
    EXPECT_FALSE(fresh.controls().menuAuditEnabled);
    fresh.searchFinished(false);
    EXPECT_EQ(fresh.controls().menuAuditEnabled, c.admin);
    fresh.startAcquisition();
    fresh.searchFinished(true);
    EXPECT_FALSE(fresh.controls().menuAuditEnabled);
    fresh.acquisitionClosed(acquisition);
    EXPECT_EQ(fresh.controls().menuAuditEnabled, c.admin);
  }
}
