/*
 * Drives the product-analysis window and the curve-merge window through real mouse and key events
 * against a temporary data folder and results database. The fixture writes two runs, an older one
 * and a newer one, before it builds the window, because the window reads its run list when it is
 * constructed. Most tests open a run by clicking the run list and then work tab by tab. Questions,
 * file choices and reasons come from a scripted prompter that is given its answers in advance.
 * Tests that need the real message boxes answer them from a polling timer instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "QtPrinters.h"
#include "AnalysisFixture.h"
#include "AuditTrailRows.h"
#include "ScreenFit.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "db/InstruReportDataTable.h"
#include "db/ProductRunList.h"
#include "db/ResultsDatabase.h"
#include "db/RunVerdictTable.h"
#include "log/TextLog.h"
#include "product/CurveAuditText.h"
#include "product/ProductOnset.h"
#include "product/ProductRunLoad.h"
#include "report/ProductRunReportPage.h"
#include "ui/AuditHistoryView.h"
#include "ui/InstrExamFrm2.h"
#include "ui/MergeStdFrm.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/PagePrinting.h"
#include "ui/ReasonDialog.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

// Scrolls the cell into view first, because visualRect gives viewport coordinates and a cell
// outside the visible area would be clicked outside the viewport. With twice, a single click comes
// before the double click, so the row is selected before the double-click handling runs.
void ClickCell(QTableWidget* table, int row, int column, bool twice = false) {
  table->scrollToItem(table->item(row, column));
  const QRect rect = table->visualRect(table->model()->index(row, column));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
  if (twice) QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

// Clicks the tab's centre on the tab bar instead of calling setCurrentIndex, so the switch goes
// through the same mouse path a user takes.
void ClickTab(QTabWidget* tabs, int index) {
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// A cell without an item reads as empty text, so checks on blank cells compare with "" instead of
// dereferencing null.
QString Text(QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

// Looks through the button's drop-down menu for an action with exactly this text and returns null
// when none matches. It assumes the button carries a menu.
QAction* MenuEntry(QPushButton* button, const QString& text) {
  for (QAction* action : button->menu()->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// Starts every test with two runs in the database and the analysis window shown and active.
class InstrExamFrm2Test : public ::testing::Test {
 protected:
  // Member order matters here: folder is declared before database, so its paths exist when the
  // database is built from them. Logs and folders are set up before start() opens the database.
  InstrExamFrm2Test() : database(folder.paths()) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    folder.paths().createFolders();
    database.start();
    ProductHead older = fixture::Head();
    // Field 0 is the run time that the run list shows in column 0, and field 1 is the operator
    // that the operator filter matches. Giving the older run a different operator is what lets the
    // filter test cut the list down to one run.
    older[0] = "2017-04-20_08:00:00";
    older[1] = "O'Brien";
    fixture::WriteRun(database.db(), folder.paths(), fixture::Tubes(), older, "08:00:00");
    // The default fixture run is the newer one, so it is row 0 of the list.
    fixture::WriteRun(database.db(), folder.paths());
    // Built only after both runs are written, since the list is filled from the database at
    // construction.
    window = std::make_unique<ui::TInstrExamFrm2>(database.db(), folder.paths(), prompter, "某某医院");
    window->show();
    // Makes the window active so that key clicks from QTest reach the focused child widgets.
    QApplication::setActiveWindow(window.get());
  }

  TempDataFolder folder;
  ResultsDatabase database;
  ScriptedPrompter prompter;
  // Declared last, so it is destroyed first, while the database it uses still exists.
  std::unique_ptr<ui::TInstrExamFrm2> window;
};

TEST_F(InstrExamFrm2Test, OpenToggleStoreAndDelete) {
  ASSERT_EQ(window->runList()->rowCount(), 2);
  // Rows are ordered newest first, so row 0 is always the default run and row 1 the older one.
  EXPECT_EQ(Text(window->runList(), 0, 0), "2017-05-03_09:41:07");  // newest first
  ClickCell(window->runList(), 0, 0);
  // Row 8 is the fixture's sample tube; its result carries the unit and a trailing space.
  EXPECT_EQ(Text(window->grid(), 8, G::Result), "2.500 EU/mL ");
  EXPECT_EQ(window->equationBox()->text(), "LgTg=2.8785-0.3333LgC");
  EXPECT_EQ(window->headBox(8)->text(), "405");
  EXPECT_EQ(window->headBox(9)->text(), "12345");  // 仪器编号
  EXPECT_TRUE(window->storeCurveButton()->isEnabled());
  EXPECT_EQ(Text(window->tubeMap(), 2, 0), "☆");   // tube 3
  EXPECT_EQ(Text(window->tubeMap(), 3, 1), "×");   // tube 20

  // Exclude tube 3 by a double click on its name, and take it back.
  ClickTab(window->tabs(), ui::TInstrExamFrm2::ReportTab);
  // A double click on the name cell toggles the tube's exclusion. The name gets the "--无效" suffix,
  // and the tube map shows × for the tube.
  ClickCell(window->grid(), 2, G::Name, true);
  EXPECT_EQ(Text(window->grid(), 2, G::Name), "内毒素标准--无效");
  EXPECT_EQ(Text(window->tubeMap(), 2, 0), "×");
  ClickCell(window->grid(), 2, G::Name, true);
  EXPECT_EQ(Text(window->grid(), 2, G::Name), "内毒素标准");

  // The single-sample tab lists the samples; storing twice adds the rows once. The run is
  // judged 不符合: storing asks for a reason, and cancelling stores nothing.
  ClickTab(window->tabs(), ui::TInstrExamFrm2::SampleTab);
  // One row for each sample of the run. Column 4 is the result value, which the single-sample
  // report uses later.
  ASSERT_EQ(window->sampleList()->rowCount(), 5);
  EXPECT_EQ(Text(window->sampleList(), 0, 4), "2.500");
  EXPECT_EQ(Text(window->sampleList(), 0, 5), "68.52");
  ASSERT_TRUE(window->storeResultsButton()->isEnabled());
  // No text answer is queued yet, so the reason prompt goes unanswered. The store is dropped, and
  // the button stays enabled for another try.
  QTest::mouseClick(window->storeResultsButton(), Qt::LeftButton);
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "text");
  EXPECT_TRUE(StoredResults(database.db(), "2017-05-03_09:41:07").isEmpty());
  ASSERT_TRUE(window->storeResultsButton()->isEnabled());
  // The queued reason answers the next prompt, so this click stores the five sample rows and
  // disables the button.
  prompter.answerTexts({"阴性对照复测合格，经主管批准入库"});
  QTest::mouseClick(window->storeResultsButton(), Qt::LeftButton);
  EXPECT_FALSE(window->storeResultsButton()->isEnabled());
  EXPECT_EQ(StoredResults(database.db(), "2017-05-03_09:41:07").size(), 5);
  ClickTab(window->tabs(), ui::TInstrExamFrm2::CurveTab);
  // A click reaches a disabled button's handler only after the tab is rebuilt. The round trip
  // through the curve tab enables the button again, and the second store is refused with the
  // already-stored message, with no rows added.
  ClickTab(window->tabs(), ui::TInstrExamFrm2::SampleTab);
  QTest::mouseClick(window->storeResultsButton(), Qt::LeftButton);
  EXPECT_TRUE(prompter.wasTold(kAlreadyStoredMessage));
  EXPECT_EQ(StoredResults(database.db(), "2017-05-03_09:41:07").size(), 5);

  // Delete the older run (answer Yes, give the reason); its file stays.
  ClickTab(window->tabs(), ui::TInstrExamFrm2::CurveTab);
  // Selects the older run; the command below acts on the selected row.
  ClickCell(window->runList(), 1, 0);
  // Answers are used in order: Yes to the confirmation, then the deletion reason.
  prompter.answerQuestions({true});
  prompter.answerReasons({"重复录入"});
  // Command 1 deletes the selected run, as this test and the delete-through-boxes test both use
  // it.
  window->runCommand(1);
  EXPECT_EQ(window->runList()->rowCount(), 1);
  EXPECT_EQ(ProductRuns(database.db()).size(), 1);
}

// A run whose raw-data file is gone cannot be analysed: the run shown before it leaves the
// window, and nothing of it is stored or printed under the new run's row.
TEST_F(InstrExamFrm2Test, RunWithoutItsDataFileLeavesNothingOfThePreviousRun) {
  using W = ui::TInstrExamFrm2;
  ClickCell(window->runList(), 0, 0);
  ASSERT_EQ(Text(window->grid(), 8, G::Result), "2.500 EU/mL ");
  ClickTab(window->tabs(), W::SampleTab);
  ASSERT_EQ(window->sampleList()->rowCount(), 5);
  // Double-clicking a sample chooses it, which fills the result table that the test later expects
  // to be blank.
  ClickCell(window->sampleList(), 0, 1, true);
  ClickTab(window->tabs(), W::CurveTab);

  // The path is taken from the database's run record, so the expected message below names exactly
  // the file removed here.
  const QString missing = RunDataFilePath(folder.paths(), ProductRuns(database.db())[1]);
  ASSERT_TRUE(QFile::remove(missing));
  ClickCell(window->runList(), 1, 0);
  // The window reports the missing path followed by "不存在". It must also drop the previous run, not
  // leave its grid, header, equation and tube map showing.
  EXPECT_TRUE(prompter.wasTold(missing + "不存在"));
  EXPECT_FALSE(window->analysis().hasRun());
  EXPECT_EQ(Text(window->grid(), 8, G::Result), "");
  EXPECT_EQ(Text(window->grid(), 8, G::Name), "");
  EXPECT_EQ(window->headBox(0)->text(), "");
  EXPECT_EQ(window->equationBox()->text(), "");
  EXPECT_EQ(Text(window->tubeMap(), 2, 0).trimmed(), "");
  // None of the four printouts may be offered while no run is loaded.
  for (W::Print p : {W::StandardSheet, W::RunReport, W::SampleReport, W::KineticSheet})
    EXPECT_FALSE(window->printButton(p)->isEnabled()) << p;
  EXPECT_FALSE(window->storeCurveButton()->isEnabled());
  EXPECT_FALSE(window->meanRegressionBox()->isEnabled());

  ClickTab(window->tabs(), W::SampleTab);
  EXPECT_EQ(window->sampleList()->rowCount(), 0);
  EXPECT_EQ(Text(window->resultTable(), 1, 1), "");
  EXPECT_FALSE(window->storeResultsButton()->isEnabled());
  // The click on the disabled button must do nothing. Neither run gains stored results, which
  // shows that nothing of the earlier run was filed under the new one.
  QTest::mouseClick(window->storeResultsButton(), Qt::LeftButton);
  EXPECT_TRUE(StoredResults(database.db(), "2017-05-03_09:41:07").isEmpty());
  EXPECT_TRUE(StoredResults(database.db(), "2017-04-20_08:00:00").isEmpty());
}

// The item names the standard and the unit in the report grid's headers as soon as it is chosen.
TEST_F(InstrExamFrm2Test, ChoosingTheItemRelabelsTheGrid) {
  // Reads a header caption of the report grid by column.
  auto heading = [&](int column) { return window->grid()->horizontalHeaderItem(column)->text(); };
  auto choose = [&](int item) {
    QAbstractButton* radio = window->itemGroup()->button(item);
    // Clicks 8 pixels in from the left and halfway down, on the radio's indicator, because the
    // centre of a button wider than its label can miss the part that takes clicks.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
  };
  choose(2);  // 葡聚糖
  EXPECT_EQ(heading(G::Concentration), "标准葡聚糖ng/mL");
  EXPECT_EQ(heading(G::Measured), "实测值ng/mL");
  // Choosing the item also sets the kinetic threshold, here to 90 for item 2.
  EXPECT_EQ(window->thresholdBox()->value(), 90);
  choose(1);  // 脂多糖
  EXPECT_EQ(heading(G::Concentration), "标准脂多糖EU/mL");
  EXPECT_EQ(heading(G::Measured), "实测值EU/mL");
}

TEST_F(InstrExamFrm2Test, FiltersAndThresholdThroughTheControls) {
  QComboBox* operators = window->filter(ui::TInstrExamFrm2::OperatorFilter);
  // Entry 0 means no filter, so the list starts with every run.
  EXPECT_EQ(operators->itemText(0), "不限");
  operators->setFocus();
  const int quoted = operators->findText("O'Brien");
  while (operators->currentIndex() < quoted) QTest::keyClick(operators, Qt::Key_Down);
  // Only the older run has this operator, so one row is left.
  ASSERT_EQ(window->runList()->rowCount(), 1);
  EXPECT_EQ(Text(window->runList(), 0, 1), "O'Brien");

  ClickCell(window->runList(), 0, 0);
  ClickTab(window->tabs(), ui::TInstrExamFrm2::KineticTab);
  // Selecting all first makes the typed digits replace the old value instead of being appended to
  // it.
  window->thresholdBox()->selectAll();
  QTest::keyClicks(window->thresholdBox(), "96");
  QTest::mouseClick(window->thresholdButton(), Qt::LeftButton);
  // The new threshold takes effect only through the button, and it moves tube 3's onset reading to
  // 598.
  EXPECT_EQ(Text(window->grid(), 2, G::Onset), "598");
}

TEST_F(InstrExamFrm2Test, LoadedCurveLocksTheToggle) {
  ClickCell(window->runList(), 0, 0);
  const QString path = folder.paths().standardFolder() + "/LOT1_EC1_L.std";
  // Writes the open run's own curve to a file, so the loaded curve has the same equation as the
  // run curve. Only the "**" prefix tells the two apart.
  ASSERT_TRUE(WriteCurveFile(path, window->analysis().curveFileHead(), *window->analysis().curve(),
                             window->analysis().curvePoints()));
  // The next file prompt returns this path in place of a file dialog.
  prompter.answerFiles({path});
  QTest::mouseClick(window->loadCurveButton(), Qt::LeftButton);
  EXPECT_EQ(window->equationBox()->text(), "**LgTg=2.8785-0.3333LgC");
  // With a loaded curve, the run's curve can neither be stored nor refitted, so these controls are
  // disabled.
  EXPECT_FALSE(window->storeCurveButton()->isEnabled());
  EXPECT_FALSE(window->meanRegressionBox()->isEnabled());
  ClickTab(window->tabs(), ui::TInstrExamFrm2::ReportTab);
  ClickCell(window->grid(), 2, G::Name, true);
  // The toggle is refused with a message, and the tube keeps its plain name.
  EXPECT_TRUE(prompter.wasTold(kToggleRefusedMessage));
  EXPECT_EQ(Text(window->grid(), 2, G::Name), "内毒素标准");
}

TEST_F(InstrExamFrm2Test, PrintButtonsFollowTheAnalysis) {
  using W = ui::TInstrExamFrm2;
  // Before any run is open, all four print buttons are disabled.
  for (W::Print p : {W::StandardSheet, W::RunReport, W::SampleReport, W::KineticSheet})
    EXPECT_FALSE(window->printButton(p)->isEnabled()) << p;
  ClickCell(window->runList(), 0, 0);
  EXPECT_TRUE(window->printButton(W::StandardSheet)->isEnabled());
  EXPECT_TRUE(window->printButton(W::RunReport)->isEnabled());
  EXPECT_TRUE(window->printButton(W::KineticSheet)->isEnabled());
  // The single-sample report also needs a chosen sample, so opening the run alone leaves it
  // disabled.
  EXPECT_FALSE(window->printButton(W::SampleReport)->isEnabled());

  // The standard-curve sheet needs mean regression "是".
  window->meanRegressionBox()->setFocus();
  // Down moves the combo away from its first entry, "是", which takes away only the standard-curve
  // sheet. Up moves it back and restores the sheet.
  QTest::keyClick(window->meanRegressionBox(), Qt::Key_Down);
  EXPECT_FALSE(window->printButton(W::StandardSheet)->isEnabled());
  EXPECT_TRUE(window->printButton(W::RunReport)->isEnabled());
  QTest::keyClick(window->meanRegressionBox(), Qt::Key_Up);
  EXPECT_TRUE(window->printButton(W::StandardSheet)->isEnabled());

  // The single-sample report once a sample was chosen; the chosen sample is what prints.
  ClickTab(window->tabs(), W::SampleTab);
  EXPECT_FALSE(window->printButton(W::SampleReport)->isEnabled());
  // Choosing sample row 1 enables the report and copies that sample's result into the result
  // table.
  ClickCell(window->sampleList(), 1, 1, true);
  ASSERT_TRUE(window->printButton(W::SampleReport)->isEnabled());
  // Column 4 of the sample list is the result, so the table shows the chosen sample and not the
  // first one.
  EXPECT_EQ(Text(window->resultTable(), 1, 1), Text(window->sampleList(), 1, 4));
  const QString pdf = folder.file("sample.pdf");
  prompter.answerFiles({pdf});
  // Triggers the PDF entry of the button's menu directly. The prompter supplies the output path,
  // and the file must exist afterwards.
  MenuEntry(window->printButton(W::SampleReport), ui::kPdfAction)->trigger();
  EXPECT_TRUE(QFileInfo::exists(pdf));
  ClickTab(window->tabs(), W::CurveTab);
  ClickTab(window->tabs(), W::SampleTab);  // the list is made again: choose again
  EXPECT_FALSE(window->printButton(W::SampleReport)->isEnabled());

  // A loaded curve file is no run curve: no standard-curve sheet, the report still prints.
  ClickTab(window->tabs(), W::CurveTab);
  const QString path = folder.paths().standardFolder() + "/LOT1_EC1_L.std";
  ASSERT_TRUE(WriteCurveFile(path, window->analysis().curveFileHead(), *window->analysis().curve(),
                             window->analysis().curvePoints()));
  prompter.answerFiles({path});
  // The loaded curve replaces the run curve, and from then on the standard-curve sheet is
  // disabled.
  QTest::mouseClick(window->loadCurveButton(), Qt::LeftButton);
  EXPECT_FALSE(window->printButton(W::StandardSheet)->isEnabled());
  EXPECT_TRUE(window->printButton(W::RunReport)->isEnabled());
}

// Each of three tabs has a print-scale box that is read from, and written back to, its own line of
// the scale file.
TEST(InstrExamFrm2Scales, TheThreeBoxesComeFromAndGoBackToTheirLines) {
  TempDataFolder folder;
  folder.paths().createFolders();
  ResultsDatabase database(folder.paths());
  database.start();
  // Six lines, of which only the first three belong to the three boxes; the test checks that the
  // others come back untouched.
  ASSERT_TRUE(NarrowText::writeLines(folder.paths().printScaleFile(), {"110", "120", "130", "140", "150", "160"}));
  ScriptedPrompter prompter;
  using W = ui::TInstrExamFrm2;
  W window(database.db(), folder.paths(), prompter);
  window.show();
  EXPECT_EQ(window.scaleBox(W::CurveTab)->value(), 110);
  EXPECT_EQ(window.scaleBox(W::KineticTab)->value(), 120);
  EXPECT_EQ(window.scaleBox(W::ReportTab)->value(), 130);
  ClickTab(window.tabs(), W::ReportTab);
  QSpinBox* report = window.scaleBox(W::ReportTab);
  report->setFocus();
  // One step of the report box turns 130 into 140.
  QTest::keyClick(report, Qt::Key_Up);  // one step of 10
  // Escape closes the window, and closing is what writes the scales back.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(NarrowText::readLines(folder.paths().printScaleFile()),
            QStringList({"110", "120", "140", "140", "150", "160"}));
}

// The README's pictures of the analysis: runs only when TUBALYX_SCREENSHOT_DIR names their folder.
TEST_F(InstrExamFrm2Test, Screenshots) {
  const QString folderName = qEnvironmentVariable("TUBALYX_SCREENSHOT_DIR");
  // Without the variable the test is skipped, so ordinary runs write no files.
  if (folderName.isEmpty()) GTEST_SKIP() << "TUBALYX_SCREENSHOT_DIR not set";
  ClickCell(window->runList(), 0, 0);
  ClickTab(window->tabs(), ui::TInstrExamFrm2::ReportTab);
  // grab() renders the window as it is shown on the chosen tab.
  EXPECT_TRUE(window->grab().save(folderName + "/product-analysis-report.png"));
  ClickTab(window->tabs(), ui::TInstrExamFrm2::CurveTab);
  EXPECT_TRUE(window->grab().save(folderName + "/product-standard-curve.png"));
}

TEST_F(InstrExamFrm2Test, FitsTheScreenOnEveryPage) {
  using W = ui::TInstrExamFrm2;
  ClickCell(window->runList(), 0, 0);
  // Each tab is paired with a caption that names the page in a failure message.
  const std::pair<W::Tab, const char*> pages[] = {{W::CurveTab, "试验数据"}, {W::ReportTab, "分析报告"},
                                                   {W::SampleTab, "单样品报告"}, {W::KineticTab, "动态曲线"},
                                                   {W::VerdictTab, "有效性"}, {W::HistoryTab, "修改记录"}};
  for (const auto& [tab, name] : pages) {
    ClickTab(window->tabs(), tab);
    // Checked after each switch, since every tab has its own layout.
    ExpectFitsTheScreen(window.get(), name);
  }
}

// 加密 asks single or double tube in a box titled "警告", as users of the program know it.
TEST_F(InstrExamFrm2Test, EncryptAsksUnderTheTitleWarning) {
  ClickCell(window->runList(), 0, 0);
  const QString path = folder.paths().standardFolder() + "/LOT1_EC1.std";
  ASSERT_TRUE(WriteCurveFile(path, window->analysis().curveFileHead(), *window->analysis().curve(),
                             window->analysis().curvePoints()));
  // Uses the real message-box prompter, so actual modal dialogs appear and are answered by the
  // timer below.
  ui::MessageBoxPrompter boxes;
  ui::TInstrExamFrm2 shown(database.db(), folder.paths(), boxes, "某某医院");
  // The boxes get the window as their parent.
  boxes.setParent(&shown);
  shown.show();
  QStringList seen;  // title and text of every box, in order
  // The encrypt click blocks inside modal event loops until every dialog is closed, so a timer
  // ticking every 20 ms answers each dialog while the click is still running.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;  // a box still being shown is answered on the next tick
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // Typed into the name box: selectFile() leaves the box alone while it has the focus and
      // the folder is still being read, and the dialog would then wait for ever.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      // The name edit may not exist yet on this tick; the dialog is tried again on the next one.
      if (!name) return;
      name->setText(path);
      static_cast<QDialog*>(dialog)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // Records title and text joined by "|", in the order the boxes appear.
      seen << box->windowTitle() + "|" + box->text();
      QAbstractButton* no = box->button(QMessageBox::No);
      // No is preferred, which by the box's text asks for a single-tube curve. A box without No
      // gets its first button.
      QTest::mouseClick(no ? no : box->buttons().first(), Qt::LeftButton);
    }
  });
  answer.start(20);
  QTest::mouseClick(shown.encryptButton(), Qt::LeftButton);
  // Reached only after the last modal closed, so stopping the timer here cuts off no answer.
  answer.stop();
  ASSERT_FALSE(seen.isEmpty());
  // The first box must carry this exact title and question.
  EXPECT_EQ(seen.first(), "警告|是则创建双管曲线？否则单管曲线！");
  // The encrypted curve is saved next to the source file, with "_E" added to its name.
  EXPECT_TRUE(QFileInfo::exists(folder.paths().standardFolder() + "/LOT1_EC1_E.std"));
}

// A tube whose readings include slots the instrument never gave is marked before its number in
// the analysis grid, with the note the printed report carries; the mark goes with the run.
TEST_F(InstrExamFrm2Test, TubesWithLostReadingsAreMarkedInTheGrid) {
  std::vector<fixture::Tube> tubes = fixture::Tubes();
  // Tube 9 lost one reading, far before its onset, so its result is unchanged.
  tubes[8].lost = {50};  // one slot long before its onset: the result stands
  // Tube 15 lost readings 245 to 255, eleven slots around its onset at reading 250, so its onset
  // cannot be placed.
  for (int k = 245; k <= 255; ++k) tubes[14].lost.push_back(k);  // across its onset at reading 250
  ProductHead head = fixture::Head();
  // Dated after both fixture runs, so it becomes row 0 of the list.
  head[0] = "2018-01-02_10:00:00";
  fixture::WriteRun(database.db(), folder.paths(), tubes, head, "10:00:00");
  // Rebuilt because the run list is read only when the window is constructed.
  window = std::make_unique<ui::TInstrExamFrm2>(database.db(), folder.paths(), prompter, "某某医院");
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_EQ(Text(window->runList(), 0, 0), "2018-01-02_10:00:00");

  ClickCell(window->runList(), 0, 0);
  ClickTab(window->tabs(), ui::TInstrExamFrm2::ReportTab);
  QTableWidget* grid = window->grid();
  // A "*" before the tube number marks lost readings, and the result still stands, as the check
  // below shows.
  EXPECT_EQ(Text(grid, 8, G::TubeNo), "*9");
  EXPECT_EQ(Text(grid, 8, G::Result), "2.500 EU/mL ");
  EXPECT_EQ(Text(grid, 14, G::TubeNo), "*15");
  // An onset that falls inside the gap is shown by a mark instead of a reading.
  EXPECT_EQ(Text(grid, 14, G::Onset), kOnsetInGapMark);
  EXPECT_EQ(grid->item(14, G::TubeNo)->toolTip(), kLostReadingsNote);
  for (int row : {0, 9, 13, 15}) {
    // Neighbouring tubes show their plain number, row + 1 (for example, row 9 shows "10"), and no
    // tooltip.
    EXPECT_EQ(Text(grid, row, G::TubeNo), QString::number(row + 1));
    EXPECT_EQ(grid->item(row, G::TubeNo)->toolTip(), "");
  }
  EXPECT_TRUE(window->lostReadingsNote()->isVisible());
  EXPECT_EQ(window->lostReadingsNote()->text(), kLostReadingsNote);
  // Checks the layout again, since the note adds a line to the page.
  ExpectFitsTheScreen(window.get(), "分析报告 with the note");

  // Excluding the tube redraws the grid: the mark stays.
  ClickCell(grid, 8, G::Name, true);
  EXPECT_EQ(Text(grid, 8, G::Name), "样品A--无效");
  EXPECT_EQ(Text(grid, 8, G::TubeNo), "*9");

  // A run without lost readings shows neither marks nor the note.
  ClickTab(window->tabs(), ui::TInstrExamFrm2::CurveTab);
  // With three runs listed newest first, row 1 is the newer fixture run, which has no lost
  // readings.
  ClickCell(window->runList(), 1, 0);
  ClickTab(window->tabs(), ui::TInstrExamFrm2::ReportTab);
  // The grid pointer is still valid: the same widget is refilled for the new run.
  EXPECT_EQ(Text(grid, 8, G::TubeNo), "9");
  EXPECT_EQ(Text(grid, 14, G::TubeNo), "15");
  EXPECT_EQ(grid->item(14, G::TubeNo)->toolTip(), "");
  EXPECT_FALSE(window->lostReadingsNote()->isVisible());
}

// Once a run's results are stored, excluding a tube asks why (cancel: the tube stays) and the
// run's history tab shows the store and the exclusion with who made them.
TEST_F(InstrExamFrm2Test, StoredRunChangesAskWhyAndShowInTheHistory) {
  using W = ui::TInstrExamFrm2;
  // Sets the user name that the audit rows record.
  window->setLoginUser("TEVO");
  ClickCell(window->runList(), 0, 0);
  ClickTab(window->tabs(), W::SampleTab);
  prompter.answerTexts({"阴性对照复测合格，经主管批准入库"});
  QTest::mouseClick(window->storeResultsButton(), Qt::LeftButton);
  ASSERT_EQ(StoredResults(database.db(), "2017-05-03_09:41:07").size(), 5);

  ClickTab(window->tabs(), W::HistoryTab);
  ui::AuditHistoryView* history = window->historyView();
  const int column = int(AuditColumnCaptions().indexOf("操作"));
  // One history row for each stored sample and each stored verdict, then the exclusion of tube 20
  // from the plan. Expected order: store rows from row 0, verdict rows from row 5, the exclusion
  // last.
  const int stored = 5 + int(StoredVerdicts(database.db(), "2017-05-03_09:41:07").rows.size());
  ASSERT_EQ(history->rowCount(), stored + 1);  // the samples, the verdicts, tube 20 excluded in the plan
  EXPECT_EQ(Text(history, 0, column), audit::kStoreProductResult);
  EXPECT_EQ(Text(history, 0, int(AuditColumnCaptions().indexOf("用户"))), "TEVO");
  EXPECT_EQ(Text(history, 5, column), audit::kStoreVerdict);
  EXPECT_EQ(Text(history, stored, column), audit::kExcludeTube);

  ClickTab(window->tabs(), W::ReportTab);
  prompter.clear();
  // The first prompt gets an empty reason, which cancels; the second gets "复检".
  prompter.answerReasons({QString(), "复检"});
  ClickCell(window->grid(), 2, G::Name, true);
  ASSERT_FALSE(prompter.asked().isEmpty());
  EXPECT_EQ(prompter.asked().last().kind, "reason");
  // The cancelled exclusion leaves the name unchanged and adds no history row.
  EXPECT_EQ(Text(window->grid(), 2, G::Name), "内毒素标准");
  ClickCell(window->grid(), 2, G::Name, true);
  EXPECT_EQ(Text(window->grid(), 2, G::Name), "内毒素标准--无效");
  // The exclusion given a reason adds exactly one row, which carries that reason.
  ASSERT_EQ(history->rowCount(), stored + 2);
  EXPECT_EQ(Text(history, stored + 1, column), audit::kExcludeTube);
  EXPECT_EQ(Text(history, stored + 1, int(AuditColumnCaptions().indexOf("原因"))), "复检");

  // Another run shows its own (empty) history.
  ClickTab(window->tabs(), W::CurveTab);
  ClickCell(window->runList(), 1, 0);
  // The history view follows the selected run, and the older run has nothing recorded.
  EXPECT_EQ(history->rowCount(), 0);
}

// Deleting through the real boxes: Yes, then the reason box; Esc there keeps the run, a reason
// given deletes it.
TEST_F(InstrExamFrm2Test, DeletingARunAsksTheReasonInItsBox) {
  // Real boxes again: the timer clicks Yes on the question and fills in or cancels the reason
  // dialog.
  ui::MessageBoxPrompter boxes;
  ui::TInstrExamFrm2 shown(database.db(), folder.paths(), boxes, "某某医院");
  boxes.setParent(&shown);
  shown.setLoginUser("TEVO");
  shown.show();
  ClickCell(shown.runList(), 1, 0);
  // An empty text means Escape; a set text is typed and confirmed with Return.
  QString typed;  // empty: Esc in the reason box
  int reasonBoxes = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    } else if (auto* reason = qobject_cast<ui::ReasonDialog*>(modal)) {
      ++reasonBoxes;
      auto* edit = reason->findChild<QLineEdit*>("reasonEdit");
      if (typed.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Escape);
      } else {
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
      }
    }
  });
  answer.start(20);
  shown.runCommand(1);
  // One reason box was shown and cancelled, and both runs are still there.
  EXPECT_EQ(reasonBoxes, 1);
  EXPECT_EQ(ProductRuns(database.db()).size(), 2);
  typed = "重复录入";
  shown.runCommand(1);
  answer.stop();
  // Each attempt opened exactly one reason box.
  EXPECT_EQ(reasonBoxes, 2);
  ASSERT_EQ(ProductRuns(database.db()).size(), 1);
  EXPECT_EQ(shown.runList()->rowCount(), 1);
  const std::vector<AuditRecord> rows = QueryAudit(database.db(), {});
  // Only the completed deletion is audited; the cancelled attempt left no row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].entry.action, audit::kDeleteRun);
  EXPECT_EQ(rows[0].entry.reason, "重复录入");
  EXPECT_EQ(rows[0].entry.user, "TEVO");
}

TEST_F(InstrExamFrm2Test, ReturnTabCloses) {
  // The last tab acts as a close command rather than a page.
  ClickTab(window->tabs(), ui::TInstrExamFrm2::ReturnTab);
  EXPECT_FALSE(window->isVisible());
}

TEST(TMergeStdFrm, MergeTwoCurvesThroughTheButtons) {
  AuditedDataFolder data;
  // Uses the audited folder so the merge can be checked in the audit trail.
  TempDataFolder& folder = data.folder;
  folder.paths().createFolders();
  ScriptedPrompter prompter;
  // Writes a curve file of 18 header lines followed by four concentration and response pairs. Each
  // response is 10^(3 - 0.2x + 0.02x²) + shift, with x = log10(c). For c = 5, x ≈ 0.699, the
  // exponent is ≈ 2.870 and the response is ≈ 741.
  auto write = [&](const QString& name, const QString& shift) {
    QStringList lines = {"2017-05-03_09:41:07", "王", "L1", "0.125", "EC1", "W1", "22", "37.0", "405nm",
                         "3", "-0.2", "0.02", "0.9999", "0.005", "5", "95", "TTR_P", "4"};
    for (const char* c : {"0.005", "0.05", "0.5", "5"}) {
      const double x = std::log10(QString(c).toDouble());
      lines << c << QString::number(std::pow(10.0, 3 - 0.2 * x + 0.02 * x * x) + shift.toDouble(), 'g', 15);
    }
    const QString path = folder.paths().standardFolder() + "/" + name;
    NarrowText::writeLines(path, lines);
    return path;
  };
  ui::TMergeStdFrm window(folder.paths(), prompter, data.audit());
  window.show();
  // Each load click takes one queued path.
  prompter.answerFiles({write("a.std", "0"), write("b.std", "0")});
  QTest::mouseClick(window.loadButton(), Qt::LeftButton);
  // With only one curve loaded, choosing is disabled.
  EXPECT_FALSE(window.chooseButton()->isEnabled());
  QTest::mouseClick(window.loadButton(), Qt::LeftButton);
  // Row 1 is the second file, and its column 3 shows that file's third header line.
  EXPECT_EQ(window.table()->item(1, 3)->text(), "L1");
  EXPECT_EQ(window.table()->item(0, 10)->text(), "0.005");
  ASSERT_TRUE(window.chooseButton()->isEnabled());
  // The check boxes stay disabled until choosing starts.
  EXPECT_FALSE(window.check(0)->isEnabled());
  QTest::mouseClick(window.chooseButton(), Qt::LeftButton);
  // While choosing, loading is disabled, and a check box with no curve behind it stays disabled.
  EXPECT_FALSE(window.loadButton()->isEnabled());
  EXPECT_FALSE(window.check(2)->isEnabled());
  QTest::mouseClick(window.check(0), Qt::LeftButton);
  QTest::mouseClick(window.mergeButton(), Qt::LeftButton);
  // Merging a single curve is refused with a message.
  EXPECT_TRUE(prompter.wasTold(kTooFewChosenMessage));
  QTest::mouseClick(window.check(1), Qt::LeftButton);
  QTest::mouseClick(window.mergeButton(), Qt::LeftButton);
  // Both inputs lie exactly on the same quadratic, so the merge gives back its coefficients.
  EXPECT_EQ(window.equationBox()->text(), "3.0000-0.2000LgC+0.0200(LgC)^2");
  ASSERT_TRUE(window.saveButton()->isEnabled());
  // Given without an extension; saving adds ".std", which is the name read below.
  prompter.answerFiles({folder.paths().standardFolder() + "/merged"});
  QTest::mouseClick(window.saveButton(), Qt::LeftButton);
  // Index 16 is the "TTR_P" header line, carried over from the inputs into the merged file.
  EXPECT_EQ(NarrowText::readLines(folder.paths().standardFolder() + "/merged.std").value(16), "TTR_P");
  ExpectTrail(data.db(), {{audit::kMergeCurves, kCurveFileAuditTable, "merged.std", "", "", "合成自 a.std, b.std", ""}});
  EXPECT_TRUE(window.loadButton()->isEnabled());
  // After the save, the window returns to loading, with every check cleared.
  EXPECT_FALSE(window.check(0)->isChecked());
}

}  // namespace
