/*
 * Drives the clinical-results report window and the quality-control window with simulated mouse
 * and key input, against a temporary results database. The fixture seeds four rows and builds each
 * report window with a scripted prompter, a manual clock fixed at 2017-05-04 08:00 and a file
 * opener that only records paths. The tests cover filtering, marking on the list page, PDF and
 * spreadsheet output, the print scales saved on close, and the quality-control chart. When
 * TUBALYX_DOCS_DIR is set, screenshots and a PDF are also copied there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ScreenFit.h"
#include "TempDataFolder.h"
#include "app/PrintScales.h"
#include "base/SiteSettings.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "db/MissingReadings.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "ui/CliniExamFrm3.h"
#include "ui/PagePrinting.h"
#include "ui/ZK.h"

using namespace tubalyx;

namespace {

class CliniExamFrm3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // add writes through results.db(), so the database is started before any row goes in.
    results.start();
    settings.unitName() = "仁心医院";
    // Two rows fall on 2017-05-03 and one quality-control row on 2017-05-04, so a "2017-05" filter
    // keeps three of the four rows; the June row holds a value that is not a number.
    add("张三", "2017-05-03_09:00", "0.12 EU/mL");
    add("李四", "2017-05-03_09:00", "<0.025 EU/mL");
    add("质控阳性+", "2017-05-04_09:00", "0.25 EU/mL");
    add("王五", "2017-06-01_09:00", "Error!");
  }
  // Only name, date and value vary between rows; the inspector, item, lot and dilution are the
  // same for every row, which keeps all rows in one item and lot.
  void add(const QString& name, const QString& date, const QString& value) {
    InsertCliniExamList(results.db(), {{"姓名", name}, {"送检日期", date}, {"实测值", value}, {"检验员", "TEVO"},
                                       {"检测项目", "脂多糖"}, {"试剂批号", "L1"}, {"稀释倍数", "10"}});
  }
  // The window is shown before it is returned, so the clicks and key presses the tests send reach
  // visible widgets.
  std::unique_ptr<ui::TCliniExamFrm3> open() {
    auto window = std::make_unique<ui::TCliniExamFrm3>(results.db(), folder.paths(), state, settings, prompter,
                                                       nullptr, clock);
    // Records each path the window tries to open, so a test can check which export it asked for.
    window->setFileOpener([this](const QUrl& url) {
      opened << url.toLocalFile();
      return false;  // as on a desktop without a spreadsheet application
    });
    window->show();
    return window;
  }
  // Clicks the tab bar itself at the centre of the tab, so the page change arrives as mouse input.
  static void clickTab(QTabWidget* tabs, int index) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
  }
  // selectAll makes the typed text replace the old filter, and Return commits it; the box must be
  // editable, or lineEdit() has nothing to return.
  static void chooseFilter(QComboBox* box, const QString& text) {
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }
  static void doubleClickCell(QTableWidget* table, int row, int column) {
    const QRect cell = table->visualItemRect(table->item(row, column));
    // A plain click first, as a hand does, then a double click that is not the second half of it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // The extra 50 ms keeps the plain click from pairing with the double click, even on a slow
    // machine.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // With TUBALYX_DOCS_DIR set, the README's pictures of the windows are taken from the test.
  static void picture(QWidget* widget, const QString& name) {
    const QString docs = qEnvironmentVariable("TUBALYX_DOCS_DIR");
    // Without the variable nothing is grabbed, so ordinary runs write no files.
    if (!docs.isEmpty()) widget->grab().save(docs + "/" + name);
  }
  // Matches the exact action text and returns nullptr when no entry matches; the button must
  // already have a menu.
  static QAction* menuEntry(QPushButton* button, const QString& text) {
    for (QAction* action : button->menu()->actions())
      if (action->text() == text) return action;
    return nullptr;
  }

  TempDataFolder folder;
  // Built from folder.paths(), so folder must stay declared above it, because members are built in
  // declaration order.
  ResultsDatabase results{folder.paths()};
  RunState state;
  SiteSettings settings;
  ScriptedPrompter prompter;
  ManualClock clock{QDateTime(QDate(2017, 5, 4), QTime(8, 0))};
  // Local paths handed to the file opener, in call order.
  QStringList opened;
  QTemporaryDir out;
};

}  // namespace

TEST_F(CliniExamFrm3Test, TheWholeDatabaseIsRefusedAFilteredListIsFilledAndMarked) {
  auto window = open();
  // With no filter the grid shows all four seeded rows, newest first.
  EXPECT_EQ(window->grid()->model()->rowCount(), 4);
  EXPECT_EQ(window->grid()->model()->index(0, 0).data().toString(), "王五");  // newest first

  // Without a filter the list page is refused: the prompter reports it and page 0 stays current.
  clickTab(window->pages(), 1);
  EXPECT_TRUE(prompter.wasTold("请选择需要分析的数据！"));
  EXPECT_EQ(window->pages()->currentIndex(), 0);
  EXPECT_FALSE(window->printListButton()->isEnabled());

  chooseFilter(window->testTimeBox(), "2017-05");
  ASSERT_EQ(window->grid()->model()->rowCount(), 3);
  // Once filtered, the grid is sorted oldest first, so 张三 leads.
  EXPECT_EQ(window->grid()->model()->index(0, 0).data().toString(), "张三");  // oldest first
  QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {},
                    window->grid()->visualRect(window->grid()->model()->index(1, 0)).center());
  EXPECT_TRUE(window->detailBox()->text().startsWith("【姓名】李四；"));

  clickTab(window->pages(), 1);
  ASSERT_EQ(window->pages()->currentIndex(), 1);
  QTableWidget* list = window->listGrid();
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 7)->text(), "+");  // 0.12 EU/mL
  EXPECT_EQ(list->item(1, 3)->text(), "<0.025");
  // The patient chooser follows the row that was clicked on the first page.
  EXPECT_EQ(window->patientChooser()->currentText(), "李四");
  EXPECT_TRUE(window->printListButton()->isEnabled());
  EXPECT_TRUE(window->printSheetButton()->isEnabled());

  // Each double click on column 9 toggles that row's mark between × and √.
  doubleClickCell(list, 2, 9);
  EXPECT_EQ(list->item(2, 9)->text(), "×");
  picture(window.get(), "clinical-report.png");
  doubleClickCell(list, 2, 9);
  EXPECT_EQ(list->item(2, 9)->text(), "√");
  // Row 2 was toggled twice and is marked again; row 0 is now toggled once.
  doubleClickCell(list, 0, 9);
  EXPECT_EQ(window->browser().list().printTable()[1], QStringList());
}

TEST_F(CliniExamFrm3Test, PrintsToPdfExportsTheListAndKeepsTheScales) {
  auto window = open();
  chooseFilter(window->testTimeBox(), "2017-05");
  clickTab(window->pages(), 1);
  // The list scale changes here but the sheet scale does not, so the saved values can be told
  // apart below.
  window->listScale()->setValue(120);

  QAction* print = menuEntry(window->printListButton(), ui::kPrintAction);
  QAction* noPrinter = menuEntry(window->printListButton(), ui::kNoPrinterAction);
  // A machine may have no printer; in that case the menu shows a disabled entry in place of the
  // print action.
  ASSERT_TRUE(print || noPrinter);
  if (noPrinter) {
    EXPECT_FALSE(noPrinter->isEnabled());
  }

  const QString pdf = out.filePath("list.pdf");
  // The answers are used in order: the list PDF goes to the temporary folder, and the sheet PDF
  // goes to a folder that does not exist, which must give a write-failure message.
  prompter.answerFiles({pdf, "/nonexistent-folder/sheet.pdf"});
  menuEntry(window->printListButton(), ui::kPdfAction)->trigger();
  EXPECT_TRUE(QFile::exists(pdf));
  if (qEnvironmentVariableIsSet("TUBALYX_DOCS_DIR")) QFile::copy(pdf, qEnvironmentVariable("TUBALYX_DOCS_DIR") + "/list.pdf");
  window->particularBox("样本状态")->click();
  menuEntry(window->printSheetButton(), ui::kPdfAction)->trigger();
  EXPECT_TRUE(prompter.texts().last().startsWith("无法写入文件：/nonexistent-folder/sheet.pdf"));

  const QString xlsx = out.filePath("list.xlsx");
  prompter.answerFiles({xlsx});
  QTest::mouseClick(window->exportButton(), Qt::LeftButton);
  EXPECT_TRUE(QFile::exists(xlsx));
  // The export asks to open the new file; the opener answers false, and the window still reports
  // the export path.
  EXPECT_EQ(opened, QStringList({xlsx}));
  EXPECT_TRUE(prompter.wasTold("已导出到 " + xlsx));

  clickTab(window->pages(), 2);  // "返   回"
  EXPECT_FALSE(window->isVisible());
  PrintScales scales;
  scales.read(folder.paths().printScaleFile());
  // Slot 4 holds the list scale and slot 5 the sheet scale.
  EXPECT_EQ(scales.values[4], "120");
  EXPECT_EQ(scales.values[5], "150");
}

// Esc closes the window as its close box does: the print scales are kept and the exit is logged.
TEST_F(CliniExamFrm3Test, EscKeepsTheScalesAndLogsTheExit) {
  // The log is installed before the window opens, so the exit entry is caught.
  OperationLog log(folder.paths().logDatabase());
  InstallOperationLog(&log);
  auto window = open();
  window->listScale()->setValue(90);
  window->sheetScale()->setValue(200);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  PrintScales scales;
  scales.read(folder.paths().printScaleFile());
  EXPECT_EQ(scales.values[4], "90");
  EXPECT_EQ(scales.values[5], "200");
  QStringList texts;
  for (const LogEntry& e : log.entriesNewestFirst()) texts << e.text;
  // Uninstalled while log still exists; the count of 1 shows the exit is logged once, not twice.
  InstallOperationLog(nullptr);
  EXPECT_EQ(texts.count("退出临床检查数据报告！"), 1);
}

// The sheet shows its dates whole and the missing-readings note in a box of its own; the list
// has a column for it; the window fits the small screen.
TEST_F(CliniExamFrm3Test, SheetDatesAreWholeAndTheNoteIsShown) {
  // A row with an empty value, a date with seconds, a reception time and the missing-readings
  // note.
  InsertCliniExamList(results.db(), {{"姓名", "赵六"}, {"送检日期", "2017-05-03_09:00:00"}, {"实测值", ""},
                                     {"检测项目", "脂多糖"}, {"试剂批号", "L1"}, {"稀释倍数", "10"},
                                     {"接收时间", "2017-05-03 08:45:00"}, {kReadingsMissingColumn, kRetestNote}});
  auto window = open();
  EXPECT_TRUE(FitsSmallScreen(*window));
  chooseFilter(window->testTimeBox(), "2017-05-03");
  // All three rows share the same date; 赵六 was inserted last and sits at index 2.
  QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {},
                    window->grid()->visualRect(window->grid()->model()->index(2, 0)).center());
  EXPECT_TRUE(window->detailBox()->text().endsWith("；【读数缺失】读数缺失，需复检"));
  clickTab(window->pages(), 1);
  QComboBox* patient = nullptr;
  for (QComboBox* box : window->findChildren<QComboBox*>())
    if (box->findText("赵六") >= 0) patient = box;
  ASSERT_TRUE(patient);
  patient->setFocus();
  // End moves the chooser to its last entry, which must be 赵六.
  QTest::keyClick(patient, Qt::Key_End);
  ASSERT_EQ(patient->currentText(), "赵六");
  EXPECT_TRUE(prompter.texts().filter("无法识别").isEmpty()) << prompter.texts().join("|").toStdString();
  // The note box is found by an object name equal to the column name.
  QLineEdit* note = window->findChild<QLineEdit*>(kReadingsMissingColumn);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->text(), kRetestNote);
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
    if (!box->isVisible() || box->text().isEmpty()) continue;
    // 8 px are set aside for the frame and margins, so each visible text must fit inside without
    // clipping.
    const int room = box->width() - 8;  // the frame and text margins
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room) << box->text().toStdString();
  }
  QTableWidget* list = nullptr;
  for (QTableWidget* table : window->findChildren<QTableWidget*>())
    if (table->columnCount() == 11) list = table;
  ASSERT_TRUE(list);
  EXPECT_EQ(list->horizontalHeaderItem(10)->text(), "读数缺失");
  EXPECT_EQ(list->item(list->rowCount() - 1, 10)->text(), kRetestNote);
  EXPECT_TRUE(FitsSmallScreen(*window));
}

TEST_F(CliniExamFrm3Test, NameSearchSelectsTheTypedNameOnly) {
  add("50%_x", "2017-06-02_09:00", "0.02 EU/mL");
  add("500x", "2017-06-02_09:00", "0.02 EU/mL");
  auto window = open();
  // % and _ must match literally. If they acted as SQL LIKE wildcards, "500x" would match as well.
  QTest::keyClicks(window->nameBox(), "0%_");
  QTest::mouseClick(window->searchButton(), Qt::LeftButton);
  ASSERT_EQ(window->grid()->model()->rowCount(), 1);
  EXPECT_EQ(window->grid()->model()->index(0, 0).data().toString(), "50%_x");
}

TEST_F(CliniExamFrm3Test, TheQualityControlWindowDrawsTheMonthsChart) {
  const double values[] = {0.24, 0.27, 0.22, 0.26, 0.31, 0.25, 0.23, 0.2, 0.28, 0.25, 0.29, 0.26};
  // Twelve quality-control rows on even days from the 6th to the 28th; the width-2 pad gives "06".
  for (int i = 0; i < 12; ++i)
    add("质控阳性+", QString("2017-05-%1_09:00").arg(6 + 2 * i, 2, 10, QChar('0')), QString("%1 EU/mL").arg(values[i]));
  ui::TZK window(results.db(), folder.paths(), settings, prompter);
  window.show();
  // Each selection is made by pressing Down until the wanted index is reached. An ASSERT inside
  // the lambda returns only from the lambda.
  auto choose = [](QComboBox* box, const QString& text) {
    box->setFocus();
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  };
  choose(window.itemList(), "脂多糖");
  // Choosing the item fills its target value.
  EXPECT_EQ(window.targetBox()->text(), "0.25");
  choose(window.monthList(), "2017-05");
  choose(window.lotList(), "L1");
  ASSERT_TRUE(window.drawButton()->isEnabled());
  QTest::mouseClick(window.drawButton(), Qt::LeftButton);
  EXPECT_TRUE(window.printButton()->isEnabled());
  EXPECT_EQ(window.chartPages().pageCount, 1);
  const QImage chart = window.chart()->pixmap().toImage();
  // Pixel (2, 2) is checked for the chart's background colour.
  EXPECT_EQ(chart.pixelColor(2, 2), QColor(236, 233, 216));
  picture(&window, "quality-control.png");
  // Drawing the chart also writes zk.txt into the data folder.
  EXPECT_TRUE(QFile::exists(folder.file("DataBaseFiles/zk.txt")));
}
