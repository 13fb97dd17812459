/*
 * Drives the clinical analysis window through its grid, context menu, tabs and boxes on a results
 * database that StoreRun seeds with two samples of one run and a third of another. Menus and modal
 * boxes block inside their own event loops, so each answer is queued with a zero-delay timer
 * (WhenOpened) before the event that opens the box, and it then runs inside that loop. Most tests
 * answer through ScriptedPrompter and then compare the questions asked, the grid cells and the
 * rows left in the database. One test uses real message boxes and the reason dialog, and the last
 * reaches the window from the main window after a login.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AnalysisFixtures.h"
#include "ScreenFit.h"
#include "TempDataFolder.h"
#include "base/ChangeReasons.h"
#include "base/SiteSettings.h"
#include "app/Startup.h"
#include "base/Prompter.h"
#include "clinical/TestTimeFiles.h"
#include "db/CliniExamStdTable.h"
#include "db/MissingReadings.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "ui/CliniExamFrm2.h"
#include "ui/AuditHistoryView.h"
#include "ui/EditCliniDataFrm.h"
#include "ui/LoginFrm.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/ReasonDialog.h"

using namespace tubalyx;
using namespace analysis_fixtures;

namespace {

// Only kRun's rows get a raw data file. kOtherRun adds a third row, so the unfiltered grid shows 3
// rows and choosing kRun shows 2.
const QString kRun = "2017-05-12_10:23:45";
const QString kOtherRun = "2017-05-11_09:00:00";

// The kinetic curves are stored first so that recalculating a row has a curve for its item.
void StoreRun(Database& db, const DataPaths& paths) {
  QList<CliniExamStdRow> curves;
  for (const CliniExamStdRow& row : Kinetic(kEndotoxinItem, 0.04, 0.03, 0.02)) curves << row;
  InsertCliniExamStd(db, curves);
  const QString file = TestTimeDataFile(paths, kRun);
  // Both samples append their record to the same run file and store its path in the form
  // toStoredPath gives.
  for (const char* name : {"甲", "乙"}) {
    CliniExamListRow row = ResultRow(name, kEndotoxinItem, "血浆", "1", kRun);
    RawDataFile::appendRecords(file, {RecordOf(row, Falling(450, 5, 300), Falling(450, 5, 300))});
    row["DataFilePath"] = paths.toStoredPath(file);
    InsertCliniExamList(db, row);
  }
  // 丙 gets no DataFilePath, and it only counts toward the unfiltered total.
  InsertCliniExamList(db, ResultRow("丙", kEndotoxinItem, "血浆", "1", kOtherRun));
}

// Runs `action` on the next modal window or popup that opens while `open` runs.
void WhenOpened(const std::function<void(QWidget*)>& action, const std::function<void()>& open) {
  // A zero-delay timer fires only once an event loop runs, which here is inside the menu or box
  // that open() starts. A popup is checked first because a context menu is a popup, not a modal.
  // action is copied because, if nothing opens, the timer fires after this function has returned.
  QTimer::singleShot(0, [action] {
    QWidget* w = QApplication::activePopupWidget();
    if (!w) w = QApplication::activeModalWidget();
    action(w);
  });
  open();
}

class CliniExamFrm2Test : public ::testing::Test {
 protected:
  // folder is declared before results, so its paths exist when results is built. The text logs are
  // configured before the database starts.
  CliniExamFrm2Test() : results(folder.paths()) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    results.start();
    // The rows are stored before the window is built, so it shows them as soon as it opens.
    StoreRun(results.db(), folder.paths());
    window = std::make_unique<ui::TCliniExamFrm2>(results.db(), folder.paths(), settings, prompter, "TEVO");
    window->show();
    tabs = window->findChild<QTabWidget*>();
    testTimes = window->findChild<QComboBox*>("检测时间");
  }

  QString cell(int row, int column) const { return window->grid()->model()->index(row, column).data().toString(); }
  QPoint rowCentre(int row) const { return window->grid()->visualRect(window->grid()->model()->index(row, 0)).center(); }
  void chooseRun() {
    testTimes->setFocus();
    QTest::keyClick(testTimes, Qt::Key_Down);  // "不限" -> the newest run
    ASSERT_EQ(testTimes->currentText(), kRun);
  }
  // Opens the grid's context menu on a row and picks its n-th entry (from 1) by keyboard;
  // `beforeChoosing` runs once the menu is open (to get ready for the boxes the entry opens).
  void menuEntry(int row, int entry, const std::function<void()>& beforeChoosing = {}) {
    WhenOpened(
        [entry, beforeChoosing](QWidget* menu) {
          ASSERT_TRUE(qobject_cast<QMenu*>(menu));
          if (beforeChoosing) beforeChoosing();
          // With no entry highlighted, n Downs land on the n-th entry. For example, 3 Downs land
          // on the third entry, 重新计算.
          for (int i = 0; i < entry; ++i) QTest::keyClick(menu, Qt::Key_Down);
          QTest::keyClick(menu, Qt::Key_Return);
        },
        [&] {
          QWidget* viewport = window->grid()->viewport();
          // sendEvent is synchronous and returns only after the menu, and any box its entry
          // opened, has closed.
          QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(row), viewport->mapToGlobal(rowCentre(row)));
          QApplication::sendEvent(viewport, &event);
        });
  }
  void clickTab(int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  TempDataFolder folder;
  ResultsDatabase results;
  SiteSettings settings;
  ScriptedPrompter prompter;
  std::unique_ptr<ui::TCliniExamFrm2> window;
  QTabWidget* tabs = nullptr;
  QComboBox* testTimes = nullptr;
};

TEST_F(CliniExamFrm2Test, BrowseRecalculateEditDelete) {
  // With no run chosen, all three rows are counted.
  EXPECT_EQ(window->findChild<QLineEdit*>("总数据")->text(), "3");
  EXPECT_EQ(cell(0, 0), "丙");
  chooseRun();
  EXPECT_EQ(window->findChild<QLineEdit*>("总数据")->text(), "2");
  EXPECT_EQ(cell(0, 0), "甲");
  // "old" is the stored result, before any recalculation.
  EXPECT_EQ(cell(1, 7), "old");

  QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, rowCentre(1));
  EXPECT_TRUE(window->findChild<QPlainTextEdit*>("详细信息")->toPlainText().startsWith("【姓名】乙；【科别】内科"));

  // The reasons are used in order: recalculation, then editing, then deletion, which is the order
  // checked at the end.
  prompter.answerReasons({"复检", "录入错误", "重复录入"});
  menuEntry(1, 3);  // 重新计算
  EXPECT_EQ(cell(1, 7), "0.0300 EU/mL");
  EXPECT_EQ(cell(0, 7), "old");

  // The size is taken before editing, because the edit appends to the run file rather than
  // rewriting it.
  const qint64 size = QFileInfo(TestTimeDataFile(folder.paths(), kRun)).size();
  bool editorSeen = false;
  WhenOpened(
      [&](QWidget* menu) {
        // The editor opens from the menu choice, so its timer is queued while the menu is open and
        // fires in the editor's modal loop.
        QTimer::singleShot(0, [&] {
          auto* editor = qobject_cast<ui::TEditCliniDataFrm*>(QApplication::activeModalWidget());
          ASSERT_TRUE(editor);
          editorSeen = true;
          auto* dilution = editor->findChild<QLineEdit*>("稀释倍数");
          EXPECT_EQ(dilution->text(), "1");
          EXPECT_EQ(editor->findChild<QLineEdit*>("仪器编号")->text(), "32-0017");
          dilution->selectAll();
          QTest::keyClicks(dilution, "2");
          QTest::mouseClick(editor->okButton(), Qt::LeftButton);
        });
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
      },
      [&] {
        QWidget* viewport = window->grid()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, rowCentre(0), viewport->mapToGlobal(rowCentre(0)));
        QApplication::sendEvent(viewport, &event);
      });
  EXPECT_TRUE(editorSeen);
  EXPECT_EQ(cell(0, 5), "2");
  // Dilution 2 doubles the recalculated result, from 0.0300 to 0.0600.
  EXPECT_EQ(cell(0, 7), "0.0600 EU/mL");
  EXPECT_GT(QFileInfo(TestTimeDataFile(folder.paths(), kRun)).size(), size);

  prompter.answerQuestions({true});
  // The question is answered Yes, then the last queued reason is used.
  menuEntry(0, 2);  // 删除本行
  EXPECT_EQ(window->findChild<QLineEdit*>("总数据")->text(), "1");
  EXPECT_EQ(cell(0, 0), "乙");
  QStringList asked;
  // Only the kind and the first two space-separated words are compared, so the rest of each text
  // is ignored.
  for (const auto& a : prompter.asked()) asked << a.kind + ":" + a.text.section(' ', 0, 1);
  EXPECT_EQ(asked, QStringList({"reason:重新计算 乙", "reason:修改记录 甲", "question:是否真的删除当前记录? ",
                                "reason:删除记录 甲"}));
}

TEST_F(CliniExamFrm2Test, CurvePageNeedsARunAndDrawsIt) {
  clickTab(1);
  // With no run chosen, the curve tab refuses and returns to the first tab.
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(prompter.texts(), QStringList{"请选择需要分析的数据！"});

  chooseRun();
  clickTab(1);
  ASSERT_EQ(tabs->currentIndex(), 1);
  auto* plot = window->findChild<QLabel*>("曲线");
  const QImage drawn = plot->pixmap().toImage();
  EXPECT_EQ(drawn.size(), QSize(740, 530));
  // The list has one row per sample of the chosen run.
  EXPECT_EQ(window->findChild<QTableWidget*>("曲线列表")->rowCount(), 2);

  QRadioButton* eraseAll = nullptr;
  for (QRadioButton* b : window->findChildren<QRadioButton*>())
    if (b->text() == "全部擦除") eraseAll = b;
  ASSERT_TRUE(eraseAll);
  QTest::mouseClick(eraseAll, Qt::LeftButton);
  const QImage erased = plot->pixmap().toImage();
  EXPECT_NE(erased, drawn);

  QPushButton* restore = nullptr;
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == "还原") restore = b;
  QTest::mouseClick(restore, Qt::LeftButton);
  // Restore puts the ranges back to 60 minutes and 40 for the transmittance box.
  EXPECT_EQ(window->findChild<QSpinBox*>("时间到")->value(), 60);
  EXPECT_EQ(window->findChild<QSpinBox*>("透光度从")->value(), 40);
  EXPECT_NE(plot->pixmap().toImage(), erased);  // every curve shown again

  // The third tab closes the window.
  clickTab(2);
  EXPECT_FALSE(window->isVisible());
}

// The grid has a column for the missing-readings note; the curve page draws with the ranges its
// boxes hold when it opens; the window fits the small screen on both pages.
TEST_F(CliniExamFrm2Test, NoteColumnRangeBoxesAndScreenFit) {
  // Row 1 is 甲, the first row inserted.
  UpdateCliniExamList(results.db(), 1, {{kReadingsMissingColumn, kReadingsLostNote}});  // 甲
  chooseRun();
  EXPECT_EQ(window->grid()->model()->headerData(9, Qt::Horizontal).toString(), "读数缺失");
  EXPECT_EQ(cell(0, 9), kReadingsLostNote);
  EXPECT_EQ(cell(1, 9), "");
  // The column must be wide enough for kRetestNote as well as for the note shown.
  EXPECT_GE(window->grid()->columnWidth(9), window->grid()->fontMetrics().horizontalAdvance(kRetestNote));
  EXPECT_TRUE(FitsSmallScreen(*window));

  QSpinBox* timeTo = window->findChild<QSpinBox*>("时间到");
  timeTo->setFocus();
  // Each Down takes one minute off, so 15 of them go from 75 to 60.
  for (int i = 0; i < 15; ++i) QTest::keyClick(timeTo, Qt::Key_Down);  // 75 -> 60 minutes
  clickTab(1);
  // The curve page takes its ranges from the boxes when it opens.
  EXPECT_EQ(window->analysis().ranges().timeTo, 60);
  EXPECT_TRUE(FitsSmallScreen(*window));
}

// A locked database (another workstation writing) makes 删除本行 and 重新计算 say why they
// failed; the window and the row stay.
TEST_F(CliniExamFrm2Test, DatabaseFailuresFromTheMenuAreToldNotFatal) {
  chooseRun();
  // A second connection holds an exclusive lock, so the window's writes fail.
  Database holder(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
  holder.exec("BEGIN EXCLUSIVE");
  prompter.answerQuestions({true});
  prompter.answerReasons({"重复录入"});
  menuEntry(0, 2);  // 删除本行
  menuEntry(0, 3);  // 重新计算
  // The lock is released before the rows are read back, otherwise that read would fail too.
  holder.exec("ROLLBACK");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->findChild<QLineEdit*>("总数据")->text(), "2");
  const QStringList told = prompter.texts();
  ASSERT_EQ(told.size(), 4) << told.join("|").toStdString();
  EXPECT_TRUE(told[2].startsWith("记录未能删除，数据库出错（"));
  EXPECT_TRUE(told[3].startsWith("重新计算的结果未能保存，数据库出错（"));
  // All three rows remain in the database.
  EXPECT_EQ(LoadCliniExamList(results.db()).size(), 3);
}

// With the real message boxes: 重新计算 from the grid's menu opens the reason box; the history
// pane under the grid then shows the rewritten results with that reason, and follows the chosen
// row. 删除本行 answered Yes, then Esc in its reason box, keeps the row.
TEST_F(CliniExamFrm2Test, ReasonBoxFromTheMenuAndTheHistoryPane) {
  ui::MessageBoxPrompter boxes;
  // This replaces the fixture's window, which was built with the scripted prompter, by one that
  // shows real boxes.
  window = std::make_unique<ui::TCliniExamFrm2>(results.db(), folder.paths(), settings, boxes, "TEVO");
  boxes.setParent(window.get());
  window->show();
  testTimes = window->findChild<QComboBox*>("检测时间");
  chooseRun();
  QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, rowCentre(1));
  ui::AuditHistoryView* history = window->historyView();
  ASSERT_TRUE(history->isVisible());
  EXPECT_EQ(history->rowCount(), 0);

  // Queues a timer that, once inside the reason dialog's modal loop, hands its line edit to
  // answer.
  const auto onReasonBox = [](const std::function<void(QLineEdit*)>& answer) {
    QTimer::singleShot(0, [answer] {
      auto* box = qobject_cast<ui::ReasonDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      answer(box->findChild<QLineEdit*>("reasonEdit"));
    });
  };
  // The reason box opens from the menu choice, so its timer is queued while the menu is open.
  menuEntry(1, 3, [&] {  // 重新计算
    onReasonBox([](QLineEdit* typed) {  // the first of the laboratory's common reasons
      auto* common = typed->window()->findChild<QListWidget*>("commonReasons");
      // Clicking the first common reason fills the edit, and Return accepts it.
      QTest::mouseClick(common->viewport(), Qt::LeftButton, {}, common->visualItemRect(common->item(0)).center());
      QTest::keyClick(typed, Qt::Key_Return);
    });
  });
  EXPECT_EQ(cell(1, 7), "0.0300 EU/mL");
  ASSERT_EQ(history->rowCount(), 3);
  const int action = int(AuditColumnCaptions().indexOf("操作")), reason = int(AuditColumnCaptions().indexOf("原因"));
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(history->item(r, action)->text(), "重新计算");
    EXPECT_EQ(history->item(r, reason)->text(), ChangeReasons::startingList().at(0));
  }
  // The history pane follows the selection moved by the arrow keys.
  QTest::keyClick(window->grid(), Qt::Key_Up);  // to 甲, whose results were never changed
  EXPECT_EQ(history->rowCount(), 0);
  EXPECT_TRUE(window->findChild<QPlainTextEdit*>("详细信息")->toPlainText().startsWith("【姓名】甲"));
  QTest::keyClick(window->grid(), Qt::Key_Down);
  EXPECT_EQ(history->rowCount(), 3);

  menuEntry(1, 2, [&] {  // 删除本行
    // The question box opens first. The reason-box timer is queued inside it, so that timer fires
    // in the reason box that clicking Yes opens.
    QTimer::singleShot(0, [&] {
      auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(question);
      // Esc cancels the reason, so nothing is deleted.
      onReasonBox([](QLineEdit* typed) { QTest::keyClick(typed->window(), Qt::Key_Escape); });
      QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    });
  });
  EXPECT_EQ(window->findChild<QLineEdit*>("总数据")->text(), "2");
  EXPECT_EQ(LoadCliniExamList(results.db()).size(), 3);
  EXPECT_EQ(history->rowCount(), 3);
}

// The main window's 临床检查数据分析 button opens the analysis window; leaving it comes back.
TEST(MainWindowAnalysis, ThirdButtonOpensTheAnalysisWindow) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  StartupOutcome startup = RunStartup(folder.paths(), prompter);
  ASSERT_TRUE(startup.ok);
  StoreRun(startup.database->db(), folder.paths());
  // The log reference is taken before startup is moved into the main window.
  OperationLog& log = *startup.log;
  ui::TLoginFrm main(folder.paths(), std::move(startup), prompter);
  main.show();
  const auto button = [&](const QString& text) {
    for (QPushButton* b : main.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  // The login uses the default administrator password.
  QTest::keyClicks(main.passwordBox(), ResultsDatabase::defaultAdminPassword());
  QTest::mouseClick(button("确认"), Qt::LeftButton);
  QPushButton* analysis = button("临床检查数据分析");
  ASSERT_TRUE(analysis);
  ASSERT_TRUE(analysis->isEnabled());
  bool seen = false;
  // The analysis window opens modally, so this timer fires inside it, and clicking the third tab
  // leaves it.
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<ui::TCliniExamFrm2*>(QApplication::activeModalWidget());
    ASSERT_TRUE(window);
    seen = true;
    EXPECT_EQ(window->findChild<QLineEdit*>("总数据")->text(), "3");
    QTabBar* bar = window->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  });
  QTest::mouseClick(analysis, Qt::LeftButton);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(main.isVisible());
  QStringList texts;
  for (const LogEntry& e : log.entriesNewestFirst()) texts.prepend(e.text);
  // Opening and leaving the window each log exactly one line.
  EXPECT_EQ(texts.count("进入临床检查数据分析！"), 1);
  EXPECT_EQ(texts.count("退出临床检查数据分析！"), 1);
}

}  // namespace
