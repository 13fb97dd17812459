#include <gtest/gtest.h>

#include <QFile>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/QualityControl.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

TEST(QualityControl, MonthKeyDayAndValueOfStoredTexts) {
  EXPECT_EQ(MonthKey("2017-5-12_09:00:00"), "2017-5");
  EXPECT_EQ(MonthKey("2017-05-12_09:00:00"), "2017-05");
  const std::pair<const char*, int> days[] = {
      {"2017-05-12_09:00", 12}, {"2017-5-5_09:00", 5}, {"2017-05-05_09:00", 5}, {"2017-05-xx_09:00", 0}, {"", 0},
      {"2017-05-32_09:00", 0}};
  for (const auto& [date, day] : days) {
    SCOPED_TRACE(date);
    EXPECT_EQ(DayOf(date), day);
  }
  EXPECT_DOUBLE_EQ(QcValue("0.25 EU/mL"), 0.25);
  EXPECT_DOUBLE_EQ(QcValue("<0.0025 EU/mL"), 0);
  EXPECT_DOUBLE_EQ(QcValue(">0.25 EU/mL"), 0);
  EXPECT_DOUBLE_EQ(QcValue("Error!"), 0);
}

TEST(QualityControl, TheLaterResultOfADayIsPlotted) {
  const QList<CliniExamListRow> rows = {{{"送检日期", "2017-05-03_09:00"}, {"实测值", "0.20 EU/mL"}},
                                        {{"送检日期", "2017-05-03_15:00"}, {"实测值", "0.30 EU/mL"}},
                                        {{"送检日期", "2017-05-31_15:00"}, {"实测值", "Error!"}}};
  const DailyValues daily = DailyValuesOf(rows);
  EXPECT_DOUBLE_EQ(daily[2], 0.30);
  EXPECT_DOUBLE_EQ(daily[30], 0);
  EXPECT_DOUBLE_EQ(daily[0], 0);
}

TEST(QualityControl, SettingsFileMissingOrDamagedGivesDefaults) {
  TempDataFolder folder;
  const QString path = folder.file("DataBaseFiles/zk.txt");
  QcSettings missing = QcSettings::read(path);
  EXPECT_EQ(missing.glucanTarget, "200");
  EXPECT_EQ(missing.endotoxinSd, "0.05");
  EXPECT_EQ(missing.printScale, 300);

  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("180\r\n\xff\xfe\r\n");  // bad bytes, three lines missing
  damaged.close();
  const QcSettings read = QcSettings::read(path);
  EXPECT_EQ(read.glucanTarget, "180");
  EXPECT_EQ(read.endotoxinTarget, "0.25");
  EXPECT_EQ(read.printScale, 300);

  QcSettings changed;
  changed.setTargetAndSd("脂多糖", "0.3", "0.06");
  changed.printScale = 200;
  ASSERT_TRUE(changed.write(path));
  EXPECT_EQ(NarrowText::readLines(path), QStringList({"200", "25", "0.3", "0.06", "200"}));
}

namespace {
class QcBrowserTest : public ::testing::Test {
 protected:
  void add(const QString& name, const QString& date, const QString& value, const QString& lot = "L1",
           const QString& item = "脂多糖") {
    InsertCliniExamList(results.db(), {{"姓名", name}, {"送检日期", date}, {"实测值", value}, {"试剂批号", lot},
                                       {"检测项目", item}});
  }
  TempDataFolder folder;
  ResultsDatabase results{folder.paths()};
  StartupReport started = results.start();
  ScriptedPrompter prompter;
  QcBrowser browser{results.db(), prompter, folder.file("DataBaseFiles/zk.txt")};
};
}  // namespace

TEST_F(QcBrowserTest, AMonthSelectsOnlyItsOwnDaysAndLot) {
  add("质控阳性+", "2017-1-5_09:00", "0.25 EU/mL");
  add("质控阳性+", "2017-10-06_09:00", "0.35 EU/mL");  // October is not January
  add("质控阳性+", "2017-1-7_09:00", "0.30 EU/mL", "L12");  // another lot
  add("张三", "2017-1-8_09:00", "0.02 EU/mL");  // not a control
  add("质控阳性+", "2017-1-9_09:00", "200 pg/mL", "L1", "真菌葡聚糖");

  EXPECT_EQ(browser.chooseItem("脂多糖"), QStringList({"月份", "2017-10", "2017-1"}));
  EXPECT_EQ(browser.chooseMonth("2017-1"), QStringList({"试剂批号", "L1", "L12"}));
  browser.chooseLot("L1");
  ASSERT_TRUE(browser.drawEnabled());
  const std::optional<QcChartData> chart = browser.draw("0.25", "0.05", 300);
  ASSERT_TRUE(chart.has_value());
  EXPECT_DOUBLE_EQ(chart->daily[4], 0.25);
  EXPECT_DOUBLE_EQ(chart->daily[5], 0);
  EXPECT_DOUBLE_EQ(chart->daily[6], 0);
  EXPECT_DOUBLE_EQ(chart->daily[7], 0);
  EXPECT_EQ(browser.exportTable(), QList<QStringList>({{"2017-1-5_09:00", "0.25", "EU/mL"}}));
  EXPECT_EQ(browser.heading("医院", "0.25", "0.05").firstDate, "2017-1-5_0");  // the first ten characters
  EXPECT_EQ(QcSettings::read(folder.file("DataBaseFiles/zk.txt")).endotoxinTarget, "0.25");
}

TEST_F(QcBrowserTest, MissingChoicesAndBadTargetsAreRefusedWithTheirMessages) {
  browser.chooseMonth("2017-1");
  EXPECT_TRUE(prompter.wasTold("请选择检测项目！"));
  EXPECT_FALSE(browser.mayPrint());
  EXPECT_TRUE(prompter.wasTold("请选择检测项目和月份！"));
  browser.chooseItem("脂多糖");
  browser.chooseLot("L1");
  EXPECT_TRUE(prompter.wasTold("请选择检测月份！"));
  EXPECT_FALSE(browser.draw("0.25", "0.05", 300));
  EXPECT_TRUE(prompter.wasTold("请选择检测项目、月份以及试剂批号！"));

  add("质控阳性+", "2017-05-03_09:00", "0.25 EU/mL");
  browser.chooseItem("脂多糖");
  browser.chooseMonth("2017-05");
  browser.chooseLot("L1");
  for (const auto& [target, sd] : {std::pair{"0.25", "0"}, {"abc", "0.05"}, {"0.25", ""}}) {
    prompter.clear();
    EXPECT_FALSE(browser.draw(target, sd, 300));
    EXPECT_TRUE(prompter.wasTold("靶值和SD必须是数字，SD不能为0！"));
  }
  EXPECT_FALSE(QFile::exists(folder.file("DataBaseFiles/zk.txt")));
  EXPECT_EQ(browser.exportTable().size(), 1);  // the export follows the selection all the same
}

TEST_F(QcBrowserTest, AMonthWithoutControlsDrawsAnEmptyChart) {
  add("张三", "2017-05-03_09:00", "0.02 EU/mL");
  browser.chooseItem("脂多糖");
  browser.chooseMonth("2017-05");
  browser.chooseLot("L1");
  const std::optional<QcChartData> chart = browser.draw("0.25", "0.05", 300);
  ASSERT_TRUE(chart.has_value());
  for (double v : chart->daily) EXPECT_EQ(v, 0);
  EXPECT_TRUE(browser.exportTable().isEmpty());
}
