/*
 * Tests the quality-control window with the real message boxes and reason dialog, answered by
 * timers that find the active modal widget and press keys as a user would. SetUp stores twelve
 * quality-control results in one month, across two sample lots, with one high value on day 11. The
 * tests select a point in the drawn table, then check its cells, the rules and statistics text,
 * the audit rows and the operation log. Screenshots and PDFs are written only when
 * TUBALYX_DOCS_DIR is set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ScreenFit.h"
#include "TempDataFolder.h"
#include "base/SiteSettings.h"
#include "db/AuditActions.h"
#include "db/AuditQuery.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "report/PagedRendering.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/ReasonDialog.h"
#include "ui/ZK.h"

using namespace tubalyx;

namespace {

// The quality-control window with the real message boxes and reason box, answered by keys as a
// user answers them.
class ZKTest : public ::testing::Test {
 protected:
  // Days run 3, 5, … 25 from 3 + 2·i, padded to two digits. For example, i = 4 gives "11" with
  // value 0.41, the point the rules flag as 1-3s. The first seven points get lot Q6 and the rest
  // Q7.
  void SetUp() override {
    settings.unitName() = "仁心医院";
    const double values[] = {0.24, 0.27, 0.22, 0.26, 0.41, 0.25, 0.23, 0.2, 0.28, 0.25, 0.29, 0.26};
    for (int i = 0; i < 12; ++i)
      add("质控阳性+", QString("2017-05-%1_09:00").arg(3 + 2 * i, 2, 10, QChar('0')), values[i], i < 7 ? "Q6" : "Q7");
    // TearDown uninstalls the log, because the log is a fixture member destroyed after the test.
    InstallOperationLog(&log);
  }
  void TearDown() override { InstallOperationLog(nullptr); }
  void add(const QString& name, const QString& date, double value, const QString& lot) {
    // The value is stored as text with its unit, for example "0.24 EU/mL".
    InsertCliniExamList(results.db(), {{"姓名", name}, {"送检日期", date}, {"实测值", QString("%1 EU/mL").arg(value)},
                                       {"检测项目", "脂多糖"}, {"试剂批号", "L1"}, {"样品批号", lot}});
  }
  // Only presses Down, so a box already at or past the index is left as it is. The ASSERT stops
  // the helper when the text is absent.
  static void choose(QComboBox* box, const QString& text) {
    box->setFocus();
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  }
  // Item, month and lot are chosen in that order before drawing.
  void drawMay(ui::TZK& window) {
    choose(window.itemList(), "脂多糖");
    choose(window.monthList(), "2017-05");
    choose(window.lotList(), "L1");
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
  }
  static void clickRow(QTableWidget* table, int row) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
  }
  // Answers the next reason box once it is up: Esc, or a typed reason and Enter.
  static void answerReasonBox(const QString& reason, int triesLeft = 200) {
    // A modal box runs its own event loop, so this timer fires while the box is up. With no reason
    // box yet, it retries every 10 ms, up to 200 times. An empty reason presses Escape and so
    // cancels.
    QTimer::singleShot(10, [reason, triesLeft] {
      auto* box = qobject_cast<ui::ReasonDialog*>(QApplication::activeModalWidget());
      if (!box) {
        ASSERT_GT(triesLeft, 0) << "no reason box";
        answerReasonBox(reason, triesLeft - 1);
        return;
      }
      if (reason.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      // The typing field is found by its object name "reasonEdit".
      auto* typed = box->findChild<QLineEdit*>("reasonEdit");
      QTest::keyClicks(typed, reason);
      QTest::keyClick(typed, Qt::Key_Return);
    });
  }
  QStringList logTexts() {
    QStringList texts;
    // Entries come newest first, so first() is the latest.
    for (const LogEntry& e : log.entriesNewestFirst()) texts << e.text;
    return texts;
  }
  static void picture(QWidget* widget, const QString& name) {
    const QString docs = qEnvironmentVariable("TUBALYX_DOCS_DIR");
    if (!docs.isEmpty()) widget->grab().save(docs + "/" + name);
  }

  TempDataFolder folder;
  ResultsDatabase results{folder.paths()};
  // Kept as a member so the database starts before the log member and before any test.
  StartupReport started = results.start();
  OperationLog log{folder.paths().logDatabase()};
  SiteSettings settings;
  ui::MessageBoxPrompter prompter;
  // The window gets a fixed clock, so its times do not depend on when the test runs.
  ManualClock clock{QDateTime(QDate(2017, 6, 1), QTime(8, 0))};
};

}  // namespace

TEST_F(ZKTest, ExcludingAPointAsksWhyAndEscChangesNothing) {
  ui::TZK window(results.db(), folder.paths(), settings, prompter, nullptr, "TEVO", clock);
  prompter.setParent(&window);
  window.show();
  drawMay(window);
  EXPECT_TRUE(FitsSmallScreen(window));
  QTableWidget* table = window.pointTable();
  ASSERT_EQ(table->rowCount(), 12);
  EXPECT_EQ(table->item(4, 0)->text(), "2017-05-11_09:00");
  EXPECT_TRUE(window.rules()->text().contains("11日  1-3s"));
  // Row 4 is the day-11 outlier.
  clickRow(table, 4);

  answerReasonBox({});
  QTest::mouseClick(window.excludeButton(), Qt::LeftButton);
  // Escape on the reason box leaves the point counted and writes no audit row.
  EXPECT_EQ(table->item(4, 4)->text(), "计入");
  EXPECT_TRUE(QueryAudit(results.db(), {{}, {}, {}, audit::kQcPoint, {}, 100}).empty());

  answerReasonBox("wrong reconstitution");
  QTest::mouseClick(window.excludeButton(), Qt::LeftButton);
  EXPECT_EQ(table->item(4, 4)->text(), "已排除");
  EXPECT_TRUE(window.statistics()->text().endsWith("排除1点"));
  // An excluded point is no longer judged by the rules.
  EXPECT_FALSE(window.rules()->text().contains("11日  1-3s"));  // no longer judged
  const auto rows = QueryAudit(results.db(), {{}, {}, {}, audit::kQcPoint, {}, 100});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].entry.user, "TEVO");
  EXPECT_EQ(rows[0].entry.reason, "wrong reconstitution");
  EXPECT_EQ(logTexts().filter("质控点排除统计").size(), 1);
  EXPECT_TRUE(logTexts().first().endsWith("原因：wrong reconstitution"));
}

TEST_F(ZKTest, ACommentIsTypedThenGivenAReasonAndShownWithThePoint) {
  ui::TZK window(results.db(), folder.paths(), settings, prompter, nullptr, "TEVO", clock);
  prompter.setParent(&window);
  window.show();
  drawMay(window);
  QTableWidget* table = window.pointTable();
  // Row 2 is day 7, which the rules text shows with the comment.
  clickRow(table, 2);
  // The comment box first, then the reason box: Esc on the reason keeps the old comment.
  for (const QString& reason : {QString(), QStringLiteral("note added")}) {
    QTimer::singleShot(0, [reason] {
      auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(input, nullptr);
      QTest::keyClicks(input->findChild<QLineEdit*>(), "pipette changed");
      // The reason answer is scheduled before Return closes the comment box, so it is already
      // waiting when the reason box opens.
      answerReasonBox(reason);
      QTest::keyClick(input->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    QTest::mouseClick(window.commentButton(), Qt::LeftButton);
    // With Escape on the reason, the comment cell stays empty. Only the second pass stores the
    // comment.
    EXPECT_EQ(table->item(2, 5)->text(), reason.isEmpty() ? "" : "pipette changed");
  }
  EXPECT_EQ(table->item(2, 4)->text(), "计入");
  EXPECT_TRUE(window.rules()->text().contains("7日  pipette changed"));
  // The cancelled pass logs nothing, so there is a single entry.
  EXPECT_EQ(logTexts().filter("质控点备注").size(), 1);
  picture(&window, "quality-control-points.png");
  const QString docs = qEnvironmentVariable("TUBALYX_DOCS_DIR");
  if (!docs.isEmpty()) WritePdf(docs + "/quality-control-chart.pdf", window.chartPages());
}

TEST_F(ZKTest, WithoutAChosenPointTheUserIsToldWhatToDo) {
  ui::TZK window(results.db(), folder.paths(), settings, prompter, nullptr, "TEVO", clock);
  prompter.setParent(&window);
  window.show();
  drawMay(window);
  QString told;
  QTimer::singleShot(0, [&told] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    // The text is read from the label Qt's QMessageBox names "qt_msgbox_label".
    told = box->findChild<QLabel*>("qt_msgbox_label")->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::mouseClick(window.excludeButton(), Qt::LeftButton);
  EXPECT_EQ(told, "请先在质控点列表中选择一个质控点！");
}

TEST_F(ZKTest, TwoLevelsOfAMonthAreShownTogetherAsZScoresAndPrintedOnASecondPage) {
  const double second[] = {0.50, 0.55, 0.46, 0.52, 0.69, 0.49};
  for (int i = 0; i < 6; ++i)
    add("质控阳性2", QString("2017-05-%1_09:05").arg(3 + 2 * i, 2, 10, QChar('0')), second[i], "H2");
  ui::TZK window(results.db(), folder.paths(), settings, prompter, nullptr, "TEVO", clock);
  prompter.setParent(&window);
  window.show();
  drawMay(window);
  ASSERT_TRUE(window.levelList()->isEnabled());
  // After drawing, the first level's chart is shown until another level is chosen.
  EXPECT_EQ(window.pointTable()->rowCount(), 12);  // the first level's chart
  choose(window.levelList(), "质控阳性2");
  window.targetBox()->setText("0.5");
  window.sdBox()->setText("0.08");
  QTest::mouseClick(window.drawButton(), Qt::LeftButton);
  EXPECT_EQ(window.pointTable()->rowCount(), 6);
  ASSERT_TRUE(window.zChartButton()->isEnabled());
  QTest::mouseClick(window.zChartButton(), Qt::LeftButton);
  EXPECT_EQ(window.zChartButton()->text(), "L-J图");
  // Day 11: level 1 at z = 3.2 and level 2 at z = 2.375 in one run.
  EXPECT_TRUE(window.rules()->text().contains("11日 质控阳性2  2-2s"));
  // The second page holds the z-score chart.
  EXPECT_EQ(window.chartPages().pageCount, 2);
  picture(&window, "quality-control-z.png");
  const QString docs = qEnvironmentVariable("TUBALYX_DOCS_DIR");
  if (!docs.isEmpty()) WritePdf(docs + "/quality-control-z.pdf", window.chartPages());
  // A second click toggles back to the L-J chart.
  QTest::mouseClick(window.zChartButton(), Qt::LeftButton);
  EXPECT_EQ(window.zChartButton()->text(), "Z分数图");
}
