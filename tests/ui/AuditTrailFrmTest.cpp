// The audit-trail window driven as a user drives it, on a real results database under a time
// zone eight hours east of UTC: times shown in local time, old and new value side by side, the
// filter run by its button and by Enter (which must not close the window), Esc closing it, the
// export read back and the PDF landscape.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <ctime>

#include "ScreenFit.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "db/AuditTrail.h"
#include "db/ResultsDatabase.h"
#include "ui/AuditTrailFrm.h"
#include "ui/PagePrinting.h"

using namespace tubalyx;

namespace {

// Sets TZ for the lifetime of the object, and tzset makes the C library read it again. On
// destruction it puts back the earlier value, or removes TZ if it was not set before.
class ZoneForTest {
 public:
  // had_ is kept apart from saved_ because an unset TZ and an empty TZ cannot be told apart by the
  // saved bytes alone.
  explicit ZoneForTest(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ZoneForTest() {
    if (had_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray saved_;
  bool had_;
};

// Only standard output is returned. If the program fails to start or runs past 60 s, whatever was
// read comes back, possibly empty, and the callers' checks on it then fail.
QString Output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class AuditTrailFrmTest : public ::testing::Test {
 protected:
  // All members are built before this body runs. That order holds the zone, then the folder, then
  // the database opened on the folder's paths, which start() then uses.
  AuditTrailFrmTest() {
    results.start();
    Transaction t(results.db());
    // The two rows are ANNA's deletion at 03:00Z on 10 Dec, with no new value, and TEVO's change
    // at 02:00Z on 13 Dec. Both fall in the month before the clock's date.
    AppendAuditRows(results.db(),
                    {{QDateTime::fromString("2026-12-10T03:00:00Z", Qt::ISODate), "ANNA", "lab-pc-2", "删除结果",
                      "CliniExamList", "\\Clini\\202612\\b.dat 2026-12-10 09:00:00 管2 李四", "实测值", "0.12 EU/mL", "",
                      "重复录入"},
                     {QDateTime::fromString("2026-12-13T02:00:00Z", Qt::ISODate), "TEVO", "lab-pc-1", "修改记录",
                      "CliniExamList", "\\Clini\\202612\\a.dat 2026-12-13 08:30:15 管1 张三", "实测值", "85.2 pg/mL",
                      "86.0 pg/mL", "录入错误"}});
    t.commit();
  }

  std::unique_ptr<ui::TAuditTrailFrm> open() {
    auto window = std::make_unique<ui::TAuditTrailFrm>(results.db(), clock, prompter);
    // The opener refuses every file, so an export opens nothing outside the test.
    window->setFileOpener([](const QUrl&) { return false; });
    window->show();
    // The window waits until it is exposed so that its layout is done before screen fit and cells
    // are checked.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  static QString cell(ui::TAuditTrailFrm& window, int row, int column) {
    return window.table()->model()->index(row, column).data().toString();
  }
  static QString caption(ui::TAuditTrailFrm& window, int column) {
    return window.table()->model()->headerData(column, Qt::Horizontal).toString();
  }
  static QAction* menuEntry(QPushButton* button, const QString& text) {
    for (QAction* action : button->menu()->actions())
      if (action->text() == text) return action;
    return nullptr;
  }

  // This is declared first, so the time zone is in force before the database and window exist and
  // is restored only after they are gone.
  ZoneForTest zone{"Asia/Shanghai"};
  TempDataFolder folder;
  ResultsDatabase results{folder.paths()};
  // The clock is fixed at 18:00 local time on 13 Dec. It sets the default range of 13 Nov to 13
  // Dec and the print time checked in the PDF.
  ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(18, 0))};
  ScriptedPrompter prompter;
  QTemporaryDir out;
};

TEST_F(AuditTrailFrmTest, OpensOnTheLastMonthInLocalTimeWithOldAndNewSideBySide) {
  auto window = open();
  EXPECT_EQ(window->windowTitle(), "审计追踪");
  ExpectFitsTheScreen(window.get(), "on opening");
  EXPECT_EQ(window->fromBox()->date(), QDate(2026, 11, 13));
  EXPECT_EQ(window->toBox()->date(), QDate(2026, 12, 13));
  const QStringList users{window->userBox()->itemText(0), window->userBox()->itemText(1), window->userBox()->itemText(2)};
  EXPECT_EQ(users, QStringList({"全部", "ANNA", "TEVO"}));
  ASSERT_EQ(window->table()->model()->rowCount(), 2);
  // 02:00Z plus eight hours is 10:00 local. The newest row comes first.
  EXPECT_EQ(cell(*window, 0, 1), "2026-12-13 10:00:00");  // stored 02:00Z
  EXPECT_EQ(cell(*window, 1, 1), "2026-12-10 11:00:00");
  EXPECT_EQ(caption(*window, 8), "原值");
  EXPECT_EQ(caption(*window, 9), "新值");
  EXPECT_EQ(cell(*window, 0, 8), "85.2 pg/mL");
  EXPECT_EQ(cell(*window, 0, 9), "86.0 pg/mL");
  EXPECT_EQ(window->summary()->text(), "共 2 行");
}

TEST_F(AuditTrailFrmTest, FiltersByItsButtonAndByEnterAndEscCloses) {
  auto window = open();
  QComboBox* user = window->userBox();
  user->setFocus();
  // One Down from 全部 reaches the first user.
  QTest::keyClick(user, Qt::Key_Down);  // ANNA
  ASSERT_EQ(user->currentText(), "ANNA");
  QTest::mouseClick(window->queryButton(), Qt::LeftButton);
  ASSERT_EQ(window->table()->model()->rowCount(), 1);
  EXPECT_EQ(cell(*window, 0, 4), "删除结果");
  EXPECT_EQ(cell(*window, 0, 9), "");  // a deletion has no new value

  QTest::keyClick(user, Qt::Key_Up);  // 全部
  // The click gives the record box focus so that the typed keys reach it.
  QTest::mouseClick(window->recordBox(), Qt::LeftButton);
  QTest::keyClicks(window->recordBox(), "a.dat");
  // The window staying visible shows that Return ran the filter rather than a default button that
  // closes the window.
  QTest::keyClick(window->recordBox(), Qt::Key_Return);
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(window->table()->model()->rowCount(), 1);
  EXPECT_EQ(cell(*window, 0, 2), "TEVO");

  QTest::keyClick(window->recordBox(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(AuditTrailFrmTest, DatesTheWrongWayRoundAreToldAndShowNoRows) {
  auto window = open();
  // 14 Dec is after the 13 Dec end date, so the range is reversed.
  window->fromBox()->setDate(QDate(2026, 12, 14));
  QTest::mouseClick(window->queryButton(), Qt::LeftButton);
  EXPECT_TRUE(prompter.wasTold("起始日期不能晚于结束日期！"));
  EXPECT_EQ(window->table()->model()->rowCount(), 0);
  EXPECT_EQ(window->summary()->text(), "起始日期不能晚于结束日期！");
}

TEST_F(AuditTrailFrmTest, ExportsTheShownRowsAndPrintsThemLandscape) {
  auto window = open();
  const QString xlsx = out.filePath("trail.xlsx"), pdf = out.filePath("trail.pdf");
  // The answers are used in order: the first by the export's file box and the second by the PDF's.
  prompter.answerFiles({xlsx, pdf});
  QTest::mouseClick(window->exportButton(), Qt::LeftButton);
  EXPECT_TRUE(prompter.wasTold("已导出到 " + xlsx));
  const QString script =
      "import json, sys, openpyxl\n"
      "book = openpyxl.load_workbook(sys.argv[1])\n"
      "print(json.dumps({'names': book.sheetnames, 'rows': [[c if c is not None else '' for c in r] for r in "
      "book.worksheets[0].iter_rows(values_only=True)]}))\n";
  // Empty cells become '' so that column indexes line up with the table's captions.
  const QJsonDocument json = QJsonDocument::fromJson(Output("/usr/bin/python3", {"-c", script, xlsx}).toUtf8());
  ASSERT_TRUE(json.isObject());
  EXPECT_EQ(json["names"].toArray().first().toString(), "审计追踪");
  const QJsonArray rows = json["rows"].toArray();
  // There is one caption row and two data rows.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toArray()[8].toString(), "原值");
  const QStringList newest{"2", "2026-12-13 10:00:00", "TEVO", "lab-pc-1", "修改记录", "CliniExamList",
                           "\\Clini\\202612\\a.dat 2026-12-13 08:30:15 管1 张三", "实测值", "85.2 pg/mL", "86.0 pg/mL",
                           "录入错误"};
  for (int c = 0; c < newest.size(); ++c) EXPECT_EQ(rows[1].toArray()[c].toString(), newest[c]) << c;

  QAction* toPdf = menuEntry(window->printButton(), ui::kPdfAction);
  ASSERT_TRUE(toPdf);
  ASSERT_TRUE(menuEntry(window->printButton(), ui::kPreviewAction));
  toPdf->trigger();
  const QString info = Output("pdfinfo", {pdf});
  // A landscape A4 page is about 842 × 595 points, so width then height proves the orientation.
  // The pattern allows 841 or 842 with decimals.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size: +84[12][.0-9]* x 595[.0-9]* pts"))) << info.toStdString();
  const QString text = Output("pdftotext", {"-layout", pdf, "-"}).simplified();
  for (const char* expected : {"审计追踪", "张三", "李四", "2026-12-13 10:00:00", "打印时间：2026-12-13 18:00:00"})
    EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

}  // namespace
