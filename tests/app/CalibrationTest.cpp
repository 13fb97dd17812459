#include <gtest/gtest.h>

#include <QDir>

#include "QtPrinters.h"
#include "StoredAuditRows.h"
#include "TempDataFolder.h"
#include "app/Calibration.h"
#include "base/NarrowText.h"
#include "db/ResultsDatabase.h"
#include "log/TextLog.h"
#include "clinical/SiteSettingsFile.h"
#include "base/Prompter.h"

using namespace tubalyx;

namespace {

class CalibrationTest : public ::testing::Test {
 protected:
  // Sends text logs, error.txt among them, to the temp folder for this test; the destructor
  // restores "DataBaseFiles".
  CalibrationTest() {
    ConfigureTextLogs(folder.paths().databaseFolder());
    settings.lines = {"医院", "1", "1.1", "RVD-32-0001联", "", "0.9@RVD-0001主机", "1.05@RVD-0002副机", ""};
    EXPECT_TRUE(WriteSiteSettings(settings, path()));
    // One Yes for the confirmation and one reason for the audit row; tests that need a No or a
    // cancel clear or replace the prompter.
    prompter.answerQuestions({true});
    prompter.answerReasons({"质控校准"});
  }
  QString path() const { return folder.paths().settingsFile(); }
  ~CalibrationTest() override { ConfigureTextLogs("DataBaseFiles"); }
  SiteSettings onDisk() const {
    SiteSettings read;
    ReadSiteSettings(read, path());
    return read;
  }
  static void enter(CalibrationRow& row, std::array<QString, 5> controls, const QString& target) {
    row.controls = controls;
    row.target = target;
  }

  Database& db() { return database.db(); }

  TempDataFolder folder;
  ResultsDatabase database{folder.paths()};
  // Members start in declaration order, so this comma expression starts the database before the
  // calibration member below takes its connection.
  const bool started = (database.start(), true);  // before the calibration below takes its connection
  SiteSettings settings;
  ScriptedPrompter prompter;
  // A fixed clock, so the audit row's time can be compared exactly with clock.now() in UTC.
  ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 5))};
  Calibration calibration{settings, folder.paths(), prompter, database.db(), "校准员", clock};
  CalibrationPage page;
};

TEST_F(CalibrationTest, SingleInstrumentWorkedSetStoresTheNewGlucanFactor) {
  calibration.fillOnOpen(page);
  EXPECT_EQ(page.rows[0].factor, "1");
  EXPECT_EQ(page.identity, "RVD-32-0001联");
  enter(page.rows[0], {"90", "100", "110", "95", "105"}, "120");

  // Mean 100 and target 120 turn the old factor 1 into 1.2; the file's index 2 line, 1.1, must
  // stay as it was.
  EXPECT_TRUE(calibration.calibrate(page, CalibrationMode::Single));
  EXPECT_EQ(page.rows[0].factor, "1.2");
  EXPECT_EQ(prompter.texts(), QStringList({"确认对仪器进行校准？", "未校准脂多糖项目！", "第2行 真菌校准系数：1 → 1.2",
                                           "程序将关闭，请重新运行本程序！"}));
  EXPECT_EQ(onDisk().lines[1], "1.2");
  EXPECT_EQ(onDisk().lines[2], "1.1");  // kept
  EXPECT_EQ(settings.lines[1], "1.2");
  EXPECT_EQ(StoredAuditRows(db()),
            QStringList({"修改校准系数 | HospitalName.txt | 仪器 RVD-32-0001联 | 第2行 真菌校准系数 | 1 | 1.2 | 质控校准"}));
  const AuditEntry row = QueryAudit(db(), {}).at(0).entry;
  EXPECT_EQ(row.user, "校准员");
  EXPECT_EQ(row.at, clock.now().toUTC());
}

// No reason, no new factor: the file, the trail and the program go on as before, so the user may
// calibrate again.
TEST_F(CalibrationTest, CancellingTheReasonStoresNothingAndKeepsTheProgramRunning) {
  calibration.fillOnOpen(page);
  enter(page.rows[0], {"90", "100", "110", "95", "105"}, "120");
  prompter.clear();
  ScriptedPrompter cancelling;
  cancelling.answerQuestions({true});
  Calibration cancelled{settings, folder.paths(), cancelling, db(), "校准员", clock};

  EXPECT_FALSE(cancelled.calibrate(page, CalibrationMode::Single));
  EXPECT_FALSE(cancelling.wasTold("程序将关闭，请重新运行本程序！"));
  EXPECT_EQ(onDisk().lines, settings.lines);
  EXPECT_EQ(settings.lines[1], "1");
  EXPECT_TRUE(StoredAuditRows(db()).isEmpty());
}

TEST_F(CalibrationTest, AFactorWhoseAuditRowCannotBeWrittenIsNotStored) {
  calibration.fillOnOpen(page);
  enter(page.rows[0], {"90", "100", "110", "95", "105"}, "120");
  // With the trail unable to take a row, the factor must reach neither the file nor the in-memory
  // settings.
  BreakAuditTrail(db());

  EXPECT_FALSE(calibration.calibrate(page, CalibrationMode::Single));
  ASSERT_FALSE(prompter.asked().isEmpty());
  EXPECT_EQ(prompter.asked().last().kind, "error");
  EXPECT_TRUE(prompter.asked().last().text.contains("审计追踪无法写入")) << prompter.asked().last().text.toStdString();
  EXPECT_EQ(onDisk().lines[1], "1");
  EXPECT_EQ(settings.lines[1], "1");
}

TEST_F(CalibrationTest, AFactorOutOfRangeStoresNothingButStillEndsTheProgram) {
  calibration.fillOnOpen(page);
  enter(page.rows[0], {"20", "20", "20", "20", "20"}, "100");  // factor 5
  enter(page.rows[CalibrationPage::kEndotoxinRow], {"1", "1", "1", "1", "1"}, "1");

  EXPECT_TRUE(calibration.calibrate(page, CalibrationMode::Single));
  const QString told = prompter.texts().value(1);
  EXPECT_TRUE(told.startsWith("不在校准范围，放弃校准！\n")) << told.toStdString();
  EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path()) + " 第2行：5")) << told.toStdString();
  EXPECT_TRUE(prompter.wasTold("程序将关闭，请重新运行本程序！"));
  EXPECT_EQ(onDisk().lines[1], "1");
  EXPECT_EQ(settings.lines[1], "1");
  EXPECT_TRUE(NarrowText::readLines(folder.paths().errorLog()).join("").contains("第2行：5"));
  EXPECT_TRUE(StoredAuditRows(db()).isEmpty());
}

TEST_F(CalibrationTest, NotANumberOrNoStopsBeforeAnythingChanges) {
  calibration.fillOnOpen(page);
  // "1OO" holds letters, so parsing fails after the confirmation, and the second prompt is an
  // error.
  enter(page.rows[0], {"90", "1OO", "110", "95", "105"}, "120");
  EXPECT_FALSE(calibration.calibrate(page, CalibrationMode::Single));
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_EQ(prompter.asked()[1].kind, "error");

  prompter.clear();  // the next question is answered No
  // Nothing was stored by the first attempt, so the file must still equal the in-memory settings
  // after this No.
  enter(page.rows[0], {"90", "100", "110", "95", "105"}, "120");
  EXPECT_FALSE(calibration.calibrate(page, CalibrationMode::Single));
  EXPECT_EQ(onDisk().lines, settings.lines);
  EXPECT_EQ(settings.lines[1], "1");
}

TEST_F(CalibrationTest, SeveralInstrumentsCalibrateOnlyRowsWithAnInstrument) {
  calibration.fillOnOpen(page);
  calibration.fillForMode(page, CalibrationMode::MultiInstrument);
  EXPECT_EQ(page.rows[0].factor, "0.9");
  EXPECT_EQ(page.rows[0].instrument, "RVD-0001主机");
  EXPECT_TRUE(page.rows[0].instrumentReadOnly);
  EXPECT_FALSE(page.rows[2].instrumentReadOnly);
  enter(page.rows[0], {"90", "100", "110", "95", "105"}, "120");
  enter(page.rows[2], {"90", "100", "110", "95", "105"}, "120");  // no instrument: not calibrated

  EXPECT_TRUE(calibration.calibrate(page, CalibrationMode::MultiInstrument));
  EXPECT_EQ(prompter.texts(),
            QStringList({"确认对仪器进行校准？", "校准:RVD-0001主机",
                         "第6行 仪器1校准系数：0.9@RVD-0001主机 → 1.08@RVD-0001主机；第8行 仪器3校准系数： → 1@",
                         "程序将关闭，请重新运行本程序！"}));
  EXPECT_EQ(onDisk().lines[5], "1.08@RVD-0001主机");
  EXPECT_EQ(onDisk().lines[6], "1.05@RVD-0002副机");
  EXPECT_EQ(onDisk().lines[7], "1@");
  EXPECT_EQ(StoredAuditRows(db()),
            QStringList({"修改校准系数 | HospitalName.txt | 仪器 RVD-0001主机 | 第6行 仪器1校准系数 | 0.9@RVD-0001主机 | "
                         "1.08@RVD-0001主机 | 质控校准",
                         "修改校准系数 | HospitalName.txt | 仪器 （未命名） | 第8行 仪器3校准系数 |  | 1@ | 质控校准"}));
}

TEST_F(CalibrationTest, LinkedPairWritesMainAndSecondaryWithoutDoublingTheRole) {
  calibration.fillOnOpen(page);
  calibration.fillForMode(page, CalibrationMode::LinkedPair);
  EXPECT_EQ(page.rows[0].instrument, "RVD-0001");
  EXPECT_EQ(page.rows[1].instrument, "RVD-0002");
  enter(page.rows[1], {"100", "100", "100", "100", "100"}, "80");

  EXPECT_TRUE(calibration.calibrate(page, CalibrationMode::LinkedPair));
  EXPECT_EQ(onDisk().lines[5], "0.9@RVD-0001主机");
  EXPECT_EQ(onDisk().lines[6], "0.84@RVD-0002副机");
  EXPECT_EQ(StoredAuditRows(db()),
            QStringList({"修改校准系数 | HospitalName.txt | 仪器 RVD-0002副机 | 第7行 仪器2校准系数 | 1.05@RVD-0002副机 | "
                         "0.84@RVD-0002副机 | 质控校准"}));
}

TEST_F(CalibrationTest, ServiceEditStoresGlucanFactorAndIdentity) {
  // Both typed values are trimmed before they are stored, and each changed line gets its own audit
  // row, two in all.
  EXPECT_TRUE(calibration.serviceEdit(" 1.3 ", " RVD-64-0002 "));
  EXPECT_EQ(onDisk().lines[1], "1.3");
  EXPECT_EQ(onDisk().lines[3], "RVD-64-0002");
  EXPECT_EQ(StoredAuditRows(db()).size(), 2);
}

// "修改BG" stores only a factor a calibration could give: anything else is named with its line
// and written to error.txt, and the file keeps every line.
TEST_F(CalibrationTest, ServiceEditRefusesAFactorOutsideTheRange) {
  for (const QString typed : {"-1", "9.05", "0", "", "1,05"}) {
    SCOPED_TRACE(typed.toStdString());
    prompter.clear();
    EXPECT_FALSE(calibration.serviceEdit(typed, "RVD-64-0002"));
    ASSERT_EQ(prompter.asked().size(), 1);
    EXPECT_EQ(prompter.asked()[0].kind, "error");
    EXPECT_TRUE(prompter.asked()[0].text.endsWith(QDir::toNativeSeparators(path()) + " 第2行：" + typed));
    EXPECT_EQ(onDisk().lines, settings.lines);
    EXPECT_EQ(onDisk().lines[1], "1");
    EXPECT_EQ(onDisk().lines[3], "RVD-32-0001联");
  }
  EXPECT_TRUE(StoredAuditRows(db()).isEmpty());
  EXPECT_TRUE(NarrowText::readLines(folder.paths().errorLog()).join("").contains("第2行：9.05"));
}

}  // namespace
