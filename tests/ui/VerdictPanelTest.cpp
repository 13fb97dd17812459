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
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "product/RunCriteria.h"
#include "db/ResultsDatabase.h"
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

TEST_F(VerdictPanelTest, ShowsTheVerdictsOfTheOpenRunAndStoresThemWithTheResults) {
  ui::TInstrExamFrm2 window(database.db(), folder.paths(), prompter, "某某医院");
  window.show();
  QApplication::setActiveWindow(&window);
  Click(window.runList(), 0);
  EXPECT_EQ(window.analysis().grid(), bare.grid());  // the panel changes no number
  EXPECT_EQ(window.analysis().correlationText(), bare.correlationText());

  ClickTab(window.tabs(), ui::TInstrExamFrm2::VerdictTab);
  ui::VerdictPanel* panel = window.verdictPanel();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->overallLabel()->text(), "总体结论：不符合（5 项不符合）");
  const int rows = panel->table()->rowCount();
  EXPECT_EQ(panel->table()->item(0, 0)->text(), "标准曲线");
  EXPECT_EQ(panel->table()->item(0, 3)->text(), "符合");

  QTest::keyClicks(panel->limitBox(), "1.25");
  QTest::keyClick(panel->limitBox(), Qt::Key_Return);
  EXPECT_EQ(panel->table()->rowCount(), rows + 5);  // a maximum valid dilution per sample
  if (const QByteArray dir = qgetenv("TUBALYX_SCREENSHOT_DIR"); !dir.isEmpty())
    window.grab().save(QString::fromLocal8Bit(dir) + "/product-verdicts.png");
  EXPECT_EQ(window.analysis().grid(), bare.grid());

  ClickTab(window.tabs(), ui::TInstrExamFrm2::SampleTab);
  QTest::mouseClick(window.storeResultsButton(), Qt::LeftButton);
  const StoredRunVerdicts stored = StoredVerdicts(database.db(), run.head[0]);
  EXPECT_EQ(stored.criteriaSet, "药典协调标准");
  ASSERT_EQ(stored.rows.size(), rows + 5 + 1);
  EXPECT_EQ(stored.rows[0].verdict, "不符合");
  EXPECT_EQ(stored.rows.last().criterion, "最大有效稀释倍数 样品F L6 abc");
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
  panel.allowChoice(&settings, "管理员");
  ASSERT_TRUE(panel.setChoice()->isEnabled());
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
