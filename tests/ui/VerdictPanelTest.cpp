#include <gtest/gtest.h>

#include <QApplication>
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
#include "db/ResultsDatabase.h"
#include "db/RunVerdictTable.h"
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

TEST(VerdictPanel, ShowsTheVerdictsOfTheOpenRunAndStoresThemWithTheResults) {
  TempDataFolder folder;
  ConfigureTextLogs(folder.paths().databaseFolder());
  folder.paths().createFolders();
  ResultsDatabase database(folder.paths());
  database.start();
  const TestHeadRow run = fixture::WriteRun(database.db(), folder.paths());
  ScriptedPrompter prompter;
  ProductAnalysis bare(folder.paths(), prompter);
  bare.open(LoadProductRun(database.db(), folder.paths(), run, prompter)->records);

  ui::TInstrExamFrm2 window(database.db(), folder.paths(), prompter, "某某医院");
  window.show();
  QApplication::setActiveWindow(&window);
  Click(window.runList(), 0);
  EXPECT_EQ(window.analysis().grid(), bare.grid());  // the panel changes no number
  EXPECT_EQ(window.analysis().correlationText(), bare.correlationText());

  ClickTab(window.tabs(), ui::TInstrExamFrm2::VerdictTab);
  ui::VerdictPanel* panel = window.verdictPanel();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->overallLabel()->text(), "总体结论：不符合（4 项不符合）");
  const int rows = panel->table()->rowCount();
  EXPECT_EQ(panel->table()->item(0, 0)->text(), "标准曲线");
  EXPECT_EQ(panel->table()->item(0, 3)->text(), "符合");

  QTest::keyClicks(panel->limitBox(), "1.25");
  QTest::keyClick(panel->limitBox(), Qt::Key_Return);
  EXPECT_EQ(panel->table()->rowCount(), rows + 5);  // a maximum valid dilution per sample
  EXPECT_EQ(window.analysis().grid(), bare.grid());

  ClickTab(window.tabs(), ui::TInstrExamFrm2::SampleTab);
  QTest::mouseClick(window.storeResultsButton(), Qt::LeftButton);
  const StoredRunVerdicts stored = StoredVerdicts(database.db(), run.head[0]);
  EXPECT_EQ(stored.criteriaSet, "药典协调标准");
  ASSERT_EQ(stored.rows.size(), rows + 5 + 1);
  EXPECT_EQ(stored.rows[0].verdict, "不符合");
  EXPECT_EQ(stored.rows.last().criterion, "最大有效稀释倍数 样品F L6 abc");
}

}  // namespace
