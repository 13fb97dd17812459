#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "AnalysisFixture.h"
#include "QtPrinters.h"
#include "StoredAuditRows.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "product/RunCriteria.h"
#include "db/ResultsDatabase.h"
#include "db/InstruReportDataTable.h"
#include "db/RunVerdictTable.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/ProductAnalysis.h"
#include "product/ProductRunLoad.h"
#include "ui/InstrExamFrm2.h"
#include "ui/VerdictPanel.h"

using namespace tubalyx;

namespace {

void Click(QTableWidget* table, int row) {
  const QRect rect = table->visualRect(table->model()->index(row, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

void ClickTab(QTabWidget* tabs, int index) {
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// The fixture run stored and analysed on its own, without any window.
class VerdictPanelTest : public ::testing::Test {
 protected:
  VerdictPanelTest() : database(folder.paths()), bare(folder.paths(), prompter) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    folder.paths().createFolders();
    database.start();
    run = fixture::WriteRun(database.db(), folder.paths());
    bare.open(LoadProductRun(database.db(), folder.paths(), run, prompter)->records);
  }
  TempDataFolder folder;
  ResultsDatabase database;
  ScriptedPrompter prompter;
  ProductAnalysis bare;
  TestHeadRow run;
};

// The status line under the tabs, worked out from the panel's own verdicts.
QString StatusOf(const ui::VerdictPanel& panel) {
  const RunVerdicts v = panel.verdicts();
  return "有效性结论：" + VerdictText(v.overall) + "（" + v.overallReason + "）    判定标准：" + v.criteriaName;
}

// Types a limit into the sample's row as a user does: double click, type, Enter.
void TypeLimit(QTableWidget* limits, int row, const QString& text) {
  const QRect cell = limits->visualRect(limits->model()->index(row, 2));
  QTest::mouseClick(limits->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(limits->viewport(), Qt::LeftButton, {}, cell.center());
  // An editor closed before waits for its deletion beside the one just opened.
  QLineEdit* editor = nullptr;
  for (QLineEdit* open : limits->viewport()->findChildren<QLineEdit*>())
    if (open->isVisible()) editor = open;
  ASSERT_TRUE(editor);
  editor->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits after the key event
}

TEST_F(VerdictPanelTest, ShowsTheVerdictsOfTheOpenRunAndStoresThemWithTheResults) {
  ui::TInstrExamFrm2 window(database.db(), folder.paths(), prompter, "某某医院");
  window.show();
  QApplication::setActiveWindow(&window);
  EXPECT_EQ(window.verdictStatus()->text(), "");  // no run yet
  Click(window.runList(), 0);
  EXPECT_EQ(window.analysis().grid(), bare.grid());  // the panel changes no number
  EXPECT_EQ(window.analysis().correlationText(), bare.correlationText());
  ui::VerdictPanel* panel = window.verdictPanel();
  // The overall verdict is in sight before its tab is opened.
  ASSERT_TRUE(window.verdictStatus()->isVisible());
  EXPECT_EQ(window.verdictStatus()->text(), StatusOf(*panel));
  EXPECT_EQ(window.verdictStatus()->text(), "有效性结论：不符合（5 项不符合）    判定标准：药典协调标准");

  ClickTab(window.tabs(), ui::TInstrExamFrm2::VerdictTab);
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->overallLabel()->text(), "总体结论：不符合（5 项不符合）");
  const int rows = panel->table()->rowCount();
  EXPECT_EQ(panel->table()->item(0, 0)->text(), "标准曲线");
  EXPECT_EQ(panel->table()->item(0, 3)->text(), "符合");

  // One limit row per sample; 样品A (2.500 EU/mL at 10×) gets 2 EU/mL, 样品C (>1.000 EU/mg at
  // 2 mg/mL) 10 EU/mg, which its result cannot tell (it needs a greater dilution).
  QTableWidget* limits = panel->limitTable();
  ASSERT_EQ(limits->rowCount(), 5);  // 样品D gave too few readings to be analysed
  EXPECT_EQ(limits->item(0, 0)->text(), "样品A");
  EXPECT_EQ(limits->item(2, 1)->text(), "L3");
  const QString before = window.verdictStatus()->text();
  TypeLimit(limits, 0, "2");
  EXPECT_EQ(panel->table()->rowCount(), rows + 2);  // its maximum valid dilution and its compliance
  const QList<QTableWidgetItem*> compliance = panel->table()->findItems("内毒素限值 样品A L1 10×", Qt::MatchExactly);
  ASSERT_EQ(compliance.size(), 1);
  EXPECT_EQ(panel->table()->item(compliance[0]->row(), 3)->text(), "不符合");
  // The status line follows the change without its tab being shown.
  EXPECT_NE(window.verdictStatus()->text(), before);
  EXPECT_EQ(window.verdictStatus()->text(), StatusOf(*panel));

  QComboBox* unit = panel->limitUnitBox(2);
  ASSERT_TRUE(unit);
  unit->setFocus();
  QTest::keyClick(unit, Qt::Key_Down);  // EU/mg
  TypeLimit(limits, 2, "10");
  EXPECT_EQ(panel->table()->rowCount(), rows + 4);
  TypeLimit(limits, 3, "abc");  // refused: the sample keeps no limit
  EXPECT_TRUE(prompter.wasTold("内毒素限值应为正数：abc"));
  EXPECT_EQ(limits->item(3, 2)->text(), "");
  EXPECT_EQ(panel->table()->rowCount(), rows + 4);
  if (const QByteArray dir = qgetenv("TUBALYX_SCREENSHOT_DIR"); !dir.isEmpty())
    window.grab().save(QString::fromLocal8Bit(dir) + "/product-verdicts.png");
  EXPECT_EQ(window.analysis().grid(), bare.grid());

  // Stored with a reason; the limits go with the sample rows and come back with the run.
  ClickTab(window.tabs(), ui::TInstrExamFrm2::SampleTab);
  prompter.answerTexts({"限值超出，留样复检"});
  QTest::mouseClick(window.storeResultsButton(), Qt::LeftButton);
  const StoredRunVerdicts stored = StoredVerdicts(database.db(), run.head[0]);
  EXPECT_EQ(stored.criteriaSet, "药典协调标准");
  EXPECT_EQ(stored.storeReason, "限值超出，留样复检");
  ASSERT_EQ(stored.rows.size(), rows + 4 + 1);
  EXPECT_EQ(stored.rows[0].verdict, "不符合");
  EXPECT_EQ(stored.rows.last().criterion, "内毒素限值 样品C L3 2mg/mL");
  EXPECT_EQ(StoredResults(database.db(), run.head[0]).value(0).limitUnit, "EU/mL");

  ClickTab(window.tabs(), ui::TInstrExamFrm2::CurveTab);
  Click(window.runList(), 0);
  EXPECT_EQ(limits->item(0, 2)->text(), "2");
  EXPECT_EQ(limits->item(2, 2)->text(), "10");
  EXPECT_EQ(panel->limitUnitBox(2)->currentText(), "EU/mg");
  EXPECT_EQ(panel->table()->rowCount(), rows + 4);
}

// A glucan run is judged by the glucan set, whatever set the site chose for endotoxin runs, and
// its parabola's |r| says what it is.
TEST_F(VerdictPanelTest, AGlucanRunIsJudgedByTheSetForGlucan) {
  std::vector<fixture::Tube> tubes = {{{"阴性对照(-)", "", "", ""}, fixture::Flat99()},
                                      {{"阴性对照(-)", "", "", ""}, fixture::Flat99()}};
  for (auto [c, t] : {std::pair{"0.005", 3200}, {"0.05", 1700}, {"0.5", 950}, {"5", 600}})
    for (int k = 0; k < 2; ++k) tubes.push_back({{"葡聚糖标准", "G1", "", c}, fixture::FallingAt(t + 10 * k)});
  ProductHead head = fixture::Head();
  head[0] = "2017-05-04_10:00:00";
  head[1] = "李四";
  fixture::WriteRun(database.db(), folder.paths(), tubes, head, "10:00:00");

  ui::TInstrExamFrm2 window(database.db(), folder.paths(), prompter, "某某医院");
  window.show();
  QApplication::setActiveWindow(&window);
  QAbstractButton* glucan = window.itemGroup()->button(2);
  QTest::mouseClick(glucan, Qt::LeftButton, {}, QPoint(8, glucan->height() / 2));
  const QList<QTableWidgetItem*> rows = window.runList()->findItems("李四", Qt::MatchExactly);
  ASSERT_EQ(rows.size(), 1);
  Click(window.runList(), rows[0]->row());
  ClickTab(window.tabs(), ui::TInstrExamFrm2::VerdictTab);

  ui::VerdictPanel* panel = window.verdictPanel();
  EXPECT_EQ(panel->appliedSetLabel()->text(), "本项目适用：葡聚糖试验标准（抛物线）");
  EXPECT_EQ(panel->verdicts().criteriaName, "葡聚糖试验标准（抛物线）");
  EXPECT_EQ(panel->table()->item(0, 3)->text(), "符合");
  EXPECT_TRUE(panel->table()->item(0, 4)->text().startsWith("抛物线：")) << panel->table()->item(0, 4)->text().toStdString();
}

TEST_F(VerdictPanelTest, AnAdministratorChoosesAndEditsTheLaboratorySet) {
  OperationLog log(folder.paths().logDatabase());
  InstallOperationLog(&log);
  struct Uninstall {
    ~Uninstall() { InstallOperationLog(nullptr); }
  } uninstall;
  ui::VerdictPanel panel(bare, folder.paths(), prompter);
  panel.show();
  panel.refresh();
  EXPECT_FALSE(panel.setChoice()->isEnabled());  // not an administrator

  SiteSettings settings;
  settings.unitName() = "某某医院";
  panel.allowChoice(&settings, "管理员", &database.db());
  ASSERT_TRUE(panel.setChoice()->isEnabled());
  prompter.answerReasons({"比对", "采用实验室标准", "方法验证"});
  EXPECT_FALSE(panel.laboratoryEditor()->isVisible());
  QTest::keyClick(panel.setChoice(), Qt::Key_Down);
  QTest::keyClick(panel.setChoice(), Qt::Key_Down);
  EXPECT_EQ(settings.criteriaSetId(), kLaboratorySetId);
  ASSERT_TRUE(panel.laboratoryEditor()->isVisible());

  QLineEdit* cv = panel.laboratoryBox(6);
  cv->selectAll();
  QTest::keyClicks(cv, "1");  // 样品A's onsets vary by 1.18 %
  QTest::mouseClick(panel.laboratorySaveButton(), Qt::LeftButton);
  EXPECT_EQ(panel.criteria().maxCvPercent, 1);
  const QList<QTableWidgetItem*> cvRow = panel.table()->findItems("平行管CV", Qt::MatchExactly);
  ASSERT_EQ(cvRow.size(), 1);
  EXPECT_EQ(panel.table()->item(cvRow[0]->row(), 3)->text(), "不符合");

  EXPECT_EQ(prompter.texts(), QStringList({"选择判定标准：药典协调标准 → 协调标准加严回收率（50–150 %）",
                                           "选择判定标准：协调标准加严回收率（50–150 %） → 实验室标准",
                                           "修改实验室判定标准：CV % ≤ 10 → 1"}));
  EXPECT_EQ(StoredAuditRows(database.db()),
            QStringList({"修改系统设置 | HospitalName.txt | HospitalName.txt | 第9行 判定标准 |  | older | 比对",
                         "修改系统设置 | HospitalName.txt | HospitalName.txt | 第9行 判定标准 | older | laboratory | "
                         "采用实验室标准",
                         "修改判定标准 | RunCriteria.txt | 判定标准 laboratory | max_cv_percent | 10 | 1 | 方法验证"}));

  prompter.clear();
  cv->selectAll();
  QTest::keyClicks(cv, "0");  // out of range: refused, nothing changes
  QTest::mouseClick(panel.laboratorySaveButton(), Qt::LeftButton);
  EXPECT_EQ(panel.criteria().maxCvPercent, 1);
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_TRUE(prompter.asked()[0].text.startsWith("实验室标准无法保存：")) << prompter.asked()[0].text.toStdString();

  QStringList logged;
  for (const LogEntry& e : log.entriesNewestFirst()) logged.prepend(e.operatorName + "：" + e.text);
  EXPECT_EQ(logged, QStringList({"管理员：选择判定标准：药典协调标准 → 协调标准加严回收率（50–150 %）",
                                 "管理员：选择判定标准：协调标准加严回收率（50–150 %） → 实验室标准",
                                 "管理员：修改实验室判定标准：CV % ≤ 10 → 1"}));

  SiteSettings reread;
  ReadSiteSettings(reread, folder.paths().settingsFile());
  EXPECT_EQ(reread.unitName(), "某某医院");
  EXPECT_EQ(reread.criteriaSetId(), kLaboratorySetId);
}

}  // namespace

namespace {

// Cancelling the reason box leaves the set in force, the choice shown and the file as they were.
TEST_F(VerdictPanelTest, CancellingTheReasonKeepsTheSetInForce) {
  ui::VerdictPanel panel(bare, folder.paths(), prompter);
  panel.show();
  SiteSettings settings;
  panel.allowChoice(&settings, "管理员", &database.db());
  prompter.answerReasons({QString()});
  QTest::keyClick(panel.setChoice(), Qt::Key_Down);
  EXPECT_EQ(panel.setChoice()->currentData().toString(), kHarmonisedSetId);
  EXPECT_EQ(panel.criteria().id, kHarmonisedSetId);
  EXPECT_TRUE(settings.criteriaSetId().isEmpty());
  EXPECT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "reason");
  EXPECT_TRUE(StoredAuditRows(database.db()).isEmpty());
}

}  // namespace
