/*
 * Tests the quality-control side. This covers reading dates and values out of stored result texts,
 * the per-day values of a month, the zk.txt settings file, QcBrowser, statistics with excluded
 * points, lot targets taken from the first twenty results, and the Westgard-style rule lines.
 * QcBrowserTest gives every browser test one temporary results database, a scripted prompter and a
 * zk.txt path. Rows are added with add() before the browser is asked. The browser wants an item,
 * then a month, then a lot (and optionally a level) before draw. An accepted draw saves its target
 * and SD to zk.txt, and a refused one writes nothing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/QcChartRules.h"
#include "clinical/QualityControl.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

TEST(QualityControl, MonthKeyDayAndValueOfStoredTexts) {
  // The month key is the text before the second dash, taken as written. So "2017-5" and "2017-05"
  // are different months.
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
  // Results written as bounds ("<", ">") or "Error!" carry no value and read as 0.
  EXPECT_DOUBLE_EQ(QcValue("<0.0025 EU/mL"), 0);
  EXPECT_DOUBLE_EQ(QcValue(">0.25 EU/mL"), 0);
  EXPECT_DOUBLE_EQ(QcValue("Error!"), 0);
}

TEST(QualityControl, TheLaterResultOfADayIsPlotted) {
  const QList<CliniExamListRow> rows = {{{"送检日期", "2017-05-03_09:00"}, {"实测值", "0.20 EU/mL"}},
                                        {{"送检日期", "2017-05-03_15:00"}, {"实测值", "0.30 EU/mL"}},
                                        {{"送检日期", "2017-05-31_15:00"}, {"实测值", "Error!"}}};
  // Values are indexed by day minus one. Both results of the 3rd land at index 2, where the 15:00
  // value 0.30 replaces the 09:00 one. "Error!" on the 31st leaves index 30 at 0.
  const DailyValues daily = DailyValuesOf(rows);
  EXPECT_DOUBLE_EQ(daily[2], 0.30);
  EXPECT_DOUBLE_EQ(daily[30], 0);
  EXPECT_DOUBLE_EQ(daily[0], 0);
}

TEST(QualityControl, SettingsFileMissingOrDamagedGivesDefaults) {
  TempDataFolder folder;
  const QString path = folder.file("DataBaseFiles/zk.txt");
  QcSettings missing = QcSettings::read(path);
  // A missing file gives the defaults.
  EXPECT_EQ(missing.glucanTarget, "200");
  EXPECT_EQ(missing.endotoxinSd, "0.05");
  EXPECT_EQ(missing.printScale, 300);

  QFile damaged(path);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // Only the first line is read from a damaged file. The unreadable line and the absent lines fall
  // back to their defaults.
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
  // Defaults to lot L1 and item 脂多糖, so most tests need to name only the patient, date and value.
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

// Only control rows of the chosen item, month and lot reach the chart. The 5th gives 0.25 at index
// 4. The other lot on the 7th and the patient on the 8th leave 0. October stays out of "2017-1".
TEST_F(QcBrowserTest, AMonthSelectsOnlyItsOwnDaysAndLot) {
  add("质控阳性+", "2017-1-5_09:00", "0.25 EU/mL");
  add("质控阳性+", "2017-10-06_09:00", "0.35 EU/mL");  // October is not January
  add("质控阳性+", "2017-1-7_09:00", "0.30 EU/mL", "L12");  // another lot
  add("张三", "2017-1-8_09:00", "0.02 EU/mL");  // not a control
  add("质控阳性+", "2017-1-9_09:00", "200 pg/mL", "L1", "真菌葡聚糖");

  // Each choice returns the next list, headed by its title ("月份", "试剂批号").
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
  // firstDate keeps the first ten characters of the first date, cutting "2017-1-5_09:00" mid-time.
  EXPECT_EQ(browser.heading("医院", "0.25", "0.05").firstDate, "2017-1-5_0");  // the first ten characters
  EXPECT_EQ(QcSettings::read(folder.file("DataBaseFiles/zk.txt")).endotoxinTarget, "0.25");
}

TEST_F(QcBrowserTest, MissingChoicesAndBadTargetsAreRefusedWithTheirMessages) {
  // Each missing choice is told with its own message, and the refused action does nothing.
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
  // A target that is not a number, or an SD of zero or empty, refuses the draw. zk.txt is then
  // never created.
  for (const auto& [target, sd] : {std::pair{"0.25", "0"}, {"abc", "0.05"}, {"0.25", ""}}) {
    prompter.clear();
    EXPECT_FALSE(browser.draw(target, sd, 300));
    EXPECT_TRUE(prompter.wasTold("靶值和SD必须是数字，SD不能为0！"));
  }
  EXPECT_FALSE(QFile::exists(folder.file("DataBaseFiles/zk.txt")));
  EXPECT_EQ(browser.exportTable().size(), 1);  // the export follows the selection all the same
}

// A month without control rows still draws, giving all-zero days and an empty export.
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

TEST(QualityControl, ExcludedDaysAreLeftOutOfTheStatistics) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> days;  // day, value
    std::vector<int> excludedDays;
    int count;
    int excluded;
    double mean;
    double sd;
  };
  // SD divides by n − 1. For 0.20 and 0.30 the mean is 0.25, the squared deviations sum to 0.005,
  // and the square root of 0.005/1 is 0.0707. A day with value 0 is no point, so excluding day 5
  // counts for nothing.
  const Case cases[] = {
      {"none excluded", {{1, 0.20}, {2, 0.30}, {3, 0.25}}, {}, 3, 0, 0.25, 0.05},
      {"the outlier excluded", {{1, 0.20}, {2, 0.30}, {3, 0.90}}, {3}, 2, 1, 0.25, 0.0707106781},
      {"one left: no SD", {{1, 0.20}, {2, 0.30}}, {2}, 1, 1, 0.20, 0},
      {"all excluded", {{4, 0.20}}, {4}, 0, 1, 0, 0},
      {"an excluded day without a value is no point", {{1, 0.20}, {2, 0.30}}, {5}, 2, 0, 0.25, 0.0707106781},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Aggregate order starts with target and SD. daily and excluded are indexed by day minus one.
    QcChartData chart{0.25, 0.05, {}, {}, {}, {}};
    for (const auto& [day, value] : c.days) chart.daily[day - 1] = value;
    for (int day : c.excludedDays) chart.excluded[day - 1] = true;
    const QcStatistics statistics = QcStatisticsOf(chart);
    EXPECT_EQ(statistics.count, c.count);
    EXPECT_EQ(statistics.excluded, c.excluded);
    EXPECT_NEAR(statistics.mean, c.mean, 1e-9);
    EXPECT_NEAR(statistics.sd, c.sd, 1e-9);
  }
}

TEST(QualityControl, StatisticsLineUsesAPointWhateverTheLocale) {
  // German would print decimal commas. The line must still use points: mean 0.2500, SD 0.07071, CV
  // 0.07071/0.25 = 28.3%. The locale is set to C again before the number checks.
  QLocale::setDefault(QLocale(QLocale::German));
  QcChartData chart{0.25, 0.05, {}, {}, {}, {}};
  chart.daily[0] = 0.2;
  chart.daily[1] = 0.3;
  chart.daily[2] = 0.9;
  chart.excluded[2] = true;
  EXPECT_EQ(QcStatisticsLine(QcStatisticsOf(chart)), "n=2  均值=0.2500  SD=0.07071  CV=28.3%  排除1点");
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(QcNumberText(212.345), "212.3");
  EXPECT_EQ(QcNumberText(12345.6), "12346");
}

TEST(QualityControl, ANewLotsTargetNeedsTwentyUsableResults) {
  // Builds count points of lot Q7 on days 1…count, alternating 0.2 and 0.3.
  auto results = [](int count) {
    QList<QcDayPoint> list;
    for (int i = 0; i < count; ++i) list.append({1, i + 1, {}, {}, "Q7", i % 2 == 0 ? 0.2 : 0.3, {}});
    return list;
  };
  struct Case {
    const char* name;
    QList<QcDayPoint> results;
    bool enough;
    int usable;
    double mean;
  };
  // Cases: an excluded point within the first twenty leaves 19, which is not enough. A first point
  // with value 0 is skipped, so the 21st fills in. Points beyond twenty (9.0 here) never move the
  // mean.
  QList<QcDayPoint> withExcluded = results(20);
  withExcluded[3].note.excluded = true;  // a 0.3 left out: 19 usable
  QList<QcDayPoint> withBounds = results(21);
  withBounds[0].value = 0;  // "<0.025 EU/mL" or "Error!": no value, skipped
  QList<QcDayPoint> laterOnesIgnored = results(20);
  for (int i = 0; i < 5; ++i) laterOnesIgnored.append({1, 100 + i, {}, {}, "Q7", 9.0, {}});
  const Case cases[] = {
      {"19 results", results(19), false, 19, 0.0},
      {"20 results", results(20), true, 20, 0.25},
      {"25 results: the first 20 only", laterOnesIgnored, true, 20, 0.25},
      {"20 with one excluded", withExcluded, false, 19, 0.0},
      {"21 with one without a value", withBounds, true, 20, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QcLotTarget target = LotTargetOf(c.results);
    EXPECT_EQ(target.enough(), c.enough);
    EXPECT_EQ(target.usable, c.usable);
    if (c.enough) {
      EXPECT_NEAR(target.mean, c.mean, 1e-9);
    }
  }
  // Ten 0.2 and ten 0.3 give a mean of 0.25 and squared deviations summing to 0.05. The square
  // root of 0.05/19 is 0.05130.
  EXPECT_NEAR(LotTargetOf(results(20)).sd, 0.0512989176, 1e-9);  // ten 0.2 and ten 0.3, n − 1
}

// Level targets are written after the five item lines, which stay unchanged. A level without its
// own line reads the item's target: 0.25 for 脂多糖 and 200 for 真菌葡聚糖.
TEST(QualityControl, LevelTargetsKeepTheirOwnLinesAfterTheFive) {
  TempDataFolder folder;
  const QString path = folder.file("DataBaseFiles/zk.txt");
  QcSettings settings;
  settings.setLevelTargetAndSd("脂多糖", "质控阳性2", "0.5", "0.08");
  ASSERT_TRUE(settings.write(path));
  const QStringList lines = NarrowText::readLines(path);
  EXPECT_EQ(lines.mid(0, 5), QStringList({"200", "25", "0.25", "0.05", "300"}));  // the five lines as before
  const QcSettings read = QcSettings::read(path);
  EXPECT_EQ(read.target("脂多糖", "质控阳性2"), "0.5");
  EXPECT_EQ(read.sd("脂多糖", "质控阳性2"), "0.08");
  EXPECT_EQ(read.target("脂多糖", "质控阳性1"), "0.25");  // no line of its own: the item's
  EXPECT_EQ(read.target("真菌葡聚糖", "质控阳性2"), "200");
}

TEST_F(QcBrowserTest, ExcludedPointsStayOnTheChartButAreNotJudged) {
  // With target 0.25 and SD 0.05, 0.36 gives z = 2.2. Two such days in a row would trip 2-2s
  // unless day 3 is excluded.
  add("质控阳性+", "2017-05-03_09:00", "0.36 EU/mL");  // z = 2.2
  add("质控阳性+", "2017-05-04_09:00", "0.36 EU/mL");  // 2-2s with the day before
  add("质控阳性+", "2017-05-05_09:00", "0.25 EU/mL");
  browser.chooseItem("脂多糖");
  browser.chooseMonth("2017-05");
  browser.chooseLot("L1");
  const QList<QcDayPoint> points = browser.points();
  ASSERT_EQ(points.size(), 3);
  AuditActor actor;
  actor.user = "TEVO";
  actor.reason = "复溶错误";
  actor.at = QDateTime(QDate(2017, 5, 6), QTime(9, 0));
  // The note is written straight to the database, so reloadNotes is called before drawing to pick
  // it up.
  ASSERT_TRUE(SaveQcPointNote(results.db(), points[0].cliniId, {true, "复溶错误"}, actor, "k"));
  browser.reloadNotes();
  const std::optional<QcChartData> chart = browser.draw("0.25", "0.05", 300);
  ASSERT_TRUE(chart.has_value());
  EXPECT_DOUBLE_EQ(chart->daily[2], 0.36);  // still plotted
  EXPECT_TRUE(chart->excluded[2]);
  EXPECT_EQ(chart->comments[2], "复溶错误");
  EXPECT_EQ(QcStatisticsOf(*chart).count, 2);
  const QStringList rules = QcRuleLines(*chart);
  EXPECT_TRUE(rules.filter("2-2s").isEmpty()) << rules.join("\n").toStdString();
  EXPECT_TRUE(rules.filter("3日").isEmpty());
  EXPECT_EQ(QcNoteLines(*chart), QStringList({"3日  已排除  复溶错误"}));
}

TEST_F(QcBrowserTest, TwoLevelsAreChartedApartAndTogetherAsZScores) {
  add("质控阳性1", "2017-05-03_09:00", "0.25 EU/mL");
  add("质控阳性2", "2017-05-03_09:05", "0.50 EU/mL");
  add("质控阳性1", "2017-05-04_09:00", "0.36 EU/mL");
  add("质控阳性2", "2017-05-04_09:05", "0.68 EU/mL");
  browser.chooseItem("脂多糖");
  browser.chooseMonth("2017-05");
  browser.chooseLot("L1");
  ASSERT_EQ(browser.levels(), QStringList({"质控阳性1", "质控阳性2"}));
  // Drawing level 1 stores its target and SD on a level line of its own.
  ASSERT_TRUE(browser.draw("0.25", "0.05", 300));  // level 1 gets its own line
  browser.chooseLevel("质控阳性2");
  EXPECT_EQ(browser.rememberedTarget(), "0.25");  // nothing of its own yet: the item's
  const std::optional<QcChartData> second = browser.draw("0.5", "0.08", 300);
  ASSERT_TRUE(second.has_value());
  EXPECT_DOUBLE_EQ(second->daily[3], 0.68);  // only level 2's results
  const QcSettings saved = QcSettings::read(folder.file("DataBaseFiles/zk.txt"));
  EXPECT_EQ(saved.target("脂多糖", "质控阳性1"), "0.25");
  EXPECT_EQ(saved.target("脂多糖", "质控阳性2"), "0.5");
  EXPECT_EQ(saved.endotoxinTarget, "0.25");  // the item's own lines untouched

  const std::vector<QcLevelChart> levels = browser.levelCharts();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_DOUBLE_EQ(levels[0].chart.daily[3], 0.36);
  EXPECT_DOUBLE_EQ(levels[1].chart.target, 0.5);
  // Day 4: both levels beyond +2 SD within one run.
  EXPECT_FALSE(QcLevelRuleLines(levels).filter("4日 质控阳性2  2-2s").isEmpty());
}

TEST_F(QcBrowserTest, ANewLotsTargetComesFromItsFirstTwentyResultsAcrossMonths) {
  // Inserts count rows from day `from`, zero-padded, alternating 0.20 and 0.30 starting with 0.20.
  // The control lot goes in 样品批号.
  auto addLot = [this](int from, int count, const QString& month, const QString& lot) {
    for (int i = 0; i < count; ++i)
      InsertCliniExamList(results.db(), {{"姓名", "质控阳性+"}, {"送检日期", QString("%1-%2_09:00").arg(month).arg(from + i, 2, 10, QChar('0'))},
                                         {"实测值", i % 2 == 0 ? "0.20 EU/mL" : "0.30 EU/mL"}, {"试剂批号", "L1"},
                                         {"检测项目", "脂多糖"}, {"样品批号", lot}});
  };
  addLot(1, 10, "2017-04", "Q6");
  addLot(11, 12, "2017-04", "Q7");  // the new lot starts in April
  // Q7 has 12 results in April and 7 in May, 19 in all. The target is refused with a message that
  // states the count.
  addLot(1, 7, "2017-05", "Q7");    // 19 results of Q7 so far
  browser.chooseItem("脂多糖");
  browser.chooseMonth("2017-05");
  browser.chooseLot("L1");
  ASSERT_TRUE(browser.draw("0.25", "0.05", 300));
  EXPECT_FALSE(browser.setTargetFromNewLot());
  EXPECT_TRUE(prompter.wasTold("质控品批号 Q7 只有19个可用结果，需要前20个结果才能计算靶值和SD！"));

  // The first 20 of Q7 are April's 12 (six of each), May days 1–7 (four 0.20, three 0.30) and May
  // day 8 (0.20). The mean is 4.9/20 = 0.245. The squared deviations sum to 0.0495, and the square
  // root of 0.0495/19 is 0.05104.
  addLot(8, 6, "2017-05", "Q7");  // 25 now: the first 20 count (eleven 0.20, nine 0.30)
  browser.chooseLot("L1");
  const std::optional<QcLotTarget> target = browser.setTargetFromNewLot();
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->lot, "Q7");
  EXPECT_NEAR(target->mean, 0.245, 1e-9);
  const QcSettings saved = QcSettings::read(folder.file("DataBaseFiles/zk.txt"));
  // The new-lot target is written into the item's own endotoxin lines, with the mean to four
  // decimals.
  EXPECT_EQ(saved.endotoxinTarget, "0.2450");  // where the target has always lived
  EXPECT_EQ(saved.endotoxinSd, "0.05104");
}
