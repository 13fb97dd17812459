#include <gtest/gtest.h>

#include <QDir>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "app/Calibration.h"
#include "base/NarrowText.h"
#include "log/TextLog.h"
#include "clinical/SiteSettingsFile.h"
#include "base/Prompter.h"

using namespace tubalyx;

namespace {

class CalibrationTest : public ::testing::Test {
 protected:
  CalibrationTest() {
    ConfigureTextLogs(folder.paths().databaseFolder());
    settings.lines = {"医院", "1", "1.1", "RVD-32-0001联", "", "0.9@RVD-0001主机", "1.05@RVD-0002副机", ""};
    EXPECT_TRUE(WriteSiteSettings(settings, path()));
    prompter.answerQuestions({true});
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

  TempDataFolder folder;
  SiteSettings settings;
  ScriptedPrompter prompter;
  Calibration calibration{settings, path(), prompter};
  CalibrationPage page;
};

TEST_F(CalibrationTest, SingleInstrumentWorkedSetStoresTheNewGlucanFactor) {
  calibration.fillOnOpen(page);
  EXPECT_EQ(page.rows[0].factor, "1");
  EXPECT_EQ(page.identity, "RVD-32-0001联");
  enter(page.rows[0], {"90", "100", "110", "95", "105"}, "120");

  EXPECT_TRUE(calibration.calibrate(page, CalibrationMode::Single));
  EXPECT_EQ(page.rows[0].factor, "1.2");
  EXPECT_EQ(prompter.texts(), QStringList({"确认对仪器进行校准？", "未校准脂多糖项目！", "程序将关闭，请重新运行本程序！"}));
  EXPECT_EQ(onDisk().lines[1], "1.2");
  EXPECT_EQ(onDisk().lines[2], "1.1");  // kept
  EXPECT_EQ(settings.lines[1], "1.2");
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
}

TEST_F(CalibrationTest, NotANumberOrNoStopsBeforeAnythingChanges) {
  calibration.fillOnOpen(page);
  enter(page.rows[0], {"90", "1OO", "110", "95", "105"}, "120");
  EXPECT_FALSE(calibration.calibrate(page, CalibrationMode::Single));
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_EQ(prompter.asked()[1].kind, "error");

  prompter.clear();  // the next question is answered No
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
  EXPECT_EQ(prompter.texts(), QStringList({"确认对仪器进行校准？", "校准:RVD-0001主机", "程序将关闭，请重新运行本程序！"}));
  EXPECT_EQ(onDisk().lines[5], "1.08@RVD-0001主机");
  EXPECT_EQ(onDisk().lines[6], "1.05@RVD-0002副机");
  EXPECT_EQ(onDisk().lines[7], "1@");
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
}

TEST_F(CalibrationTest, ServiceEditStoresGlucanFactorAndIdentity) {
  EXPECT_TRUE(calibration.serviceEdit(" 1.3 ", " RVD-64-0002 "));
  EXPECT_EQ(onDisk().lines[1], "1.3");
  EXPECT_EQ(onDisk().lines[3], "RVD-64-0002");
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
  EXPECT_TRUE(NarrowText::readLines(folder.paths().errorLog()).join("").contains("第2行：9.05"));
}

}  // namespace
