/*
 * Qt UI tests for the TIM_STD window, run on the curve fixture's database and folder, with the
 * shared RunState, SiteSettings and prompter passed in. In scan mode, a lot code typed key by key
 * into a hidden zero-width box is stored, and the window closes. In password mode, the admin
 * password opens the curve list where lots are deleted with an audited reason, and the service
 * code opens calibration, which writes a factor to the settings file. Each test builds its window
 * through open(), which must set the scan flag first.
 */
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest/QTest>

#include "AuditTrailRows.h"
#include "CurveFixture.h"
#include "db/AuditActions.h"
#include "base/RunState.h"
#include "clinical/SiteSettingsFile.h"
#include "db/AuditQuery.h"
#include "ui/IM_STD.h"

using namespace tubalyx;
using ui::TIM_STD;

namespace {

class IM_STDTest : public CurveFixture {
 protected:
  std::unique_ptr<TIM_STD> open(bool scan) {
    // The flag goes into state before construction so that the window starts on the chosen face.
    state.scanImportMode = scan;
    auto window = std::make_unique<TIM_STD>(db(), folder.paths(), state, settings, prompter, nullptr, clock);
    window->show();
    return window;
  }
  // The scanner types the text key by key into the hidden box; the window's timer then looks.
  static void scan(TIM_STD& window, const QString& text) {
    QTest::keyClicks(window.scanBox(), text);
    // The wait gives the window's timer time to look at the typed text before the test checks the
    // result.
    QTest::qWait(350);
  }

  RunState state;
  SiteSettings settings;
  const QString code = DemoScanCode(GlucanLot());
};

TEST_F(IM_STDTest, AScannedCodeTypedIntoTheHiddenBoxIsStoredAndClosesTheWindow) {
  auto window = open(true);
  EXPECT_TRUE(window->scanMode());
  EXPECT_FALSE(window->passwordBox()->isVisible());
  EXPECT_EQ(window->scanBox()->width(), 0);

  // A stray Enter before and inside the scan neither imports nor spoils the code.
  QTest::keyClick(window->scanBox(), Qt::Key_Return);
  // Splitting the code at 100 characters, with a pause and a stray Enter between the halves, shows
  // that the partial code is neither imported nor rejected.
  scan(*window, code.left(100));
  QTest::keyClick(window->scanBox(), Qt::Key_Return);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(prompter.texts().isEmpty());
  scan(*window, code.mid(100));

  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(prompter.texts(), QStringList({"导入成功,请重新启动软件!"}));
  EXPECT_FALSE(state.scanImportMode);
  EXPECT_FALSE(window->restartRequired());
  expectLotReadsBack(GlucanLot());
}

TEST_F(IM_STDTest, AScanThroughAnInputMethodIsClearedForTheNextScan) {
  auto window = open(true);
  QTest::keyClicks(window->scanBox(), code.left(200));
  window->scanBox()->insert("，");  // an active input method commits a full-width comma
  // The rest of the code completes the scan, so the comma is what makes the import fail.
  scan(*window, code.mid(200));
  EXPECT_EQ(prompter.texts(), QStringList({"导入失败,请确认输入法处于\"英文输入法\"状态,然后再次扫描!"}));
  EXPECT_TRUE(window->scanBox()->text().isEmpty());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(stored().size(), 0);

  // The box was cleared after the failure, so a fresh full scan stores all five curves.
  scan(*window, code);
  EXPECT_EQ(stored().size(), 5);
}

TEST_F(IM_STDTest, PasswordLeadsToTheCurveListWhereALotIsDeleted) {
  // The lot is imported through the engine before the window opens, so the curve list has five
  // rows to show and delete.
  ASSERT_EQ(engine().scanTick(code), CurveImport::ScanAction::Close);
  prompter.clear();
  state.loginUser = "ANNA";
  auto window = open(false);
  window->passwordBox()->setText("wrong");
  window->confirmPassword();
  EXPECT_EQ(prompter.texts(), QStringList({"密码错误！"}));
  EXPECT_TRUE(window->passwordBox()->text().isEmpty());
  EXPECT_EQ(window->face(), TIM_STD::Face::Password);

  window->passwordBox()->setText(ResultsDatabase::defaultAdminPassword());
  window->confirmPassword();
  EXPECT_EQ(window->face(), TIM_STD::Face::Import);
  QTableWidget* list = window->curveList();
  ASSERT_EQ(list->rowCount(), 5);
  EXPECT_EQ(list->item(0, 3)->text(), "BG26A0101");
  EXPECT_EQ(list->columnWidth(0), 180);

  // Deleting asks the reason, and the trail names the logged-in user with it.
  prompter.answerQuestions({true});
  prompter.answerReasons({"批号停用"});
  window->deleteCurves();
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(stored().size(), 0);
  const std::vector<AuditEntry> trail = TrailOldestFirst(db());
  ASSERT_EQ(trail.size(), 10u);  // five imported, five deleted
  EXPECT_EQ(trail.back().action, audit::kDeleteCurve);
  EXPECT_EQ(trail.back().user, "ANNA");
  EXPECT_EQ(trail.back().reason, "批号停用");
}

TEST_F(IM_STDTest, ServiceCodeOpensTheCalibrationWhoseFactorIsWrittenToTheSettings) {
  settings.lines[1] = "1";
  settings.lines[2] = "1";
  auto window = open(false);
  window->passwordBox()->setText(CurveImport::serviceAccessCode());
  window->confirmPassword();
  EXPECT_EQ(window->face(), TIM_STD::Face::Calibration);
  const char* controls[] = {"90", "100", "110", "95", "105"};
  for (int i = 0; i < 5; ++i) window->controlBox(0, i)->setText(controls[i]);
  window->targetBox(0)->setText("120");
  prompter.answerQuestions({true});
  prompter.answerReasons({"质控校准"});

  window->calibrate();
  EXPECT_TRUE(window->restartRequired());
  EXPECT_FALSE(window->isVisible());
  SiteSettings onDisk;
  ASSERT_TRUE(ReadSiteSettings(onDisk, folder.paths().settingsFile()));
  EXPECT_EQ(onDisk.lines[1], "1.2");
  // The calibration leaves exactly one audit entry, since nothing was imported in this test.
  EXPECT_EQ(QueryAudit(db(), {}).size(), 1u);
}

}  // namespace
