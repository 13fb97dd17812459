#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "db/TestHeadListTable.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/ProductOnset.h"
#include "product/ProductRun.h"

using namespace tubalyx;

namespace {

// A falling curve: flat at 10000 until `onsetReading`, then 1 % lower at every reading.
int Reading(int k, int fallFrom) { return k < fallFrom ? 10000 : int(10000 * std::pow(0.99, k - fallFrom + 1)); }

class ProductRunTest : public ::testing::Test {
 protected:
  ProductRunTest()
      : database(folder.paths()),
        clock(QDateTime(QDate(2017, 5, 3), QTime(9, 41, 7))),
        log(folder.paths().logDatabase(), clock),
        run(plan, database.db(), folder.paths(), clock, prompter, "TEVO") {
    ConfigureTextLogs(folder.paths().databaseFolder(), &clock);
    InstallOperationLog(&log);
    plan.setRow(1, {"内毒素标准", "EC1", "", "0.5"});
    plan.setRow(2, {"样品A", "L1", "10×", ""});
    plan.setRow(3, {"阴性对照(-)", "", "", ""});
    setup.operatorName = "王";
    setup.reagentLot = "R1";
    setup.standardLot = "EC1";
    setup.instrumentNumber = "17-32-001";
    setup.detectionMinutes = 30;
  }
  // The error log must not keep reading this fixture's clock after it is gone.
  ~ProductRunTest() override {
    InstallOperationLog(nullptr);
    ConfigureTextLogs("DataBaseFiles");
  }

  // One completed cycle: tubes 1-3 present (unless told otherwise), tube 1 falls from reading 40.
  CycleData Cycle(std::initializer_list<int> absent = {}) {
    CycleData c;
    c.temperatureDigits = "371";
    for (int t = 1; t <= 3; ++t) c.present[size_t(t - 1)] = true;
    for (int t : absent) c.present[size_t(t - 1)] = false;
    const int k = run.readingCount(1) + 1;
    c.readings[0] = Reading(k, 40);
    c.readings[1] = 9000;
    c.readings[2] = 8000;
    return c;
  }

  QStringList LogTexts() {
    QStringList texts;
    for (const LogEntry& e : log.entriesNewestFirst()) texts.prepend(e.text);
    return texts;
  }

  TempDataFolder folder;
  ResultsDatabase database;
  bool started = (database.start(), true);
  ManualClock clock;
  OperationLog log;
  ScriptedPrompter prompter;
  TubePlan plan;
  ProductRunSetup setup;
  ProductRun run;
};

}  // namespace

TEST(LiveOnset, InterpolatesTheFirstFallBelowTheThreshold) {
  std::vector<int> r(30, 1000);
  r[19] = 960;  // reading 20
  r[20] = 940;  // reading 21
  EXPECT_EQ(LiveOnset(r, 95, 10), 205);
  EXPECT_EQ(LiveOnset(std::vector<int>(15, 1000), 95, 10), std::nullopt);  // 15 readings: no data
  EXPECT_EQ(LiveOnset(std::vector<int>(40, 1000), 95, 10), std::nullopt);  // never falls
  EXPECT_EQ(LiveOnset(std::vector<int>(40, 0), 95, 10), std::nullopt);     // no baseline
}

// 1000 up to reading 99, then 10 less per reading: 94.5 % is crossed between readings 104 and
// 105 at 1045 s, and the straight line over one lost slot meets the same point. Lost slots
// hold the reading before them, as the run carries them.
std::vector<int> LinearFall(int count, const std::vector<int>& lost) {
  std::vector<int> r;
  for (int i = 1; i <= count; ++i) r.push_back(std::max(1000 - 10 * std::max(i - 99, 0), 100));
  for (int k : lost) r[size_t(k - 1)] = r[size_t(k - 2)];
  return r;
}

// The live scan and the analysis's scan keep the one rule for lost slots: one is bridged, a
// crossing in a longer gap (or readings that end in lost slots) gives no onset time.
TEST(ProductOnsets, LostSlotsAroundTheCrossing) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> lost;
    std::optional<int> live;
    std::optional<int> analysed;
    bool inGap;
  };
  const Case cases[] = {
      {"no lost slot", 360, {}, 1045, 1045, false},
      {"one lost slot at the crossing", 360, {105}, 1045, 1045, false},
      {"one lost slot before the crossing", 360, {104}, 1045, 1045, false},
      {"two lost slots at the crossing", 360, {104, 105}, std::nullopt, std::nullopt, true},
      {"two lost slots after the crossing", 360, {106, 107}, 1045, 1045, false},
      {"two lost slots before the crossing", 360, {101, 102}, 1045, 1045, false},
      {"readings end in lost slots before the crossing", 103, {102, 103}, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> r = LinearFall(c.count, c.lost);
    EXPECT_EQ(LiveOnset(r, 94.5, 10, c.lost), c.live);
    const std::vector<double> analysed(r.begin(), r.end());
    const ProductOnset onset = FindProductOnset(analysed, c.lost, 94.5, 10);
    EXPECT_EQ(onset.seconds, c.analysed);
    EXPECT_EQ(onset.inGap, c.inGap);
  }
}

TEST_F(ProductRunTest, RowAtTheSecondTickFileEveryTickAndTimeUp) {
  run.start(setup);
  run.runBegins();
  EXPECT_TRUE(run.writeAtTick());  // no poll yet: file only, no row
  EXPECT_EQ(run.testId(), 0);
  int ticks = 0;
  while (!run.timeIsUp()) {
    run.applyCycle(Cycle());
    ASSERT_TRUE(run.writeAtTick());
    ASSERT_LT(++ticks, 1000);
  }
  EXPECT_EQ(run.readingCount(1), 180);  // 30 minutes of 10 s readings
  run.stop(true);
  EXPECT_TRUE(prompter.wasTold("采集时间到! "));

  const auto row = FindTestHead(database.db(), run.testId());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->head[0], "2017-05-03_09:41:07");
  EXPECT_EQ(row->head[7], "37.1");
  EXPECT_EQ(row->head[8], "10");
  EXPECT_EQ(row->head[9], "405nm,Type: 17-32-001");
  EXPECT_EQ(row->dataFilePath, "\\Instr\\201705\\2017-05-03_094107.dat");
  EXPECT_EQ(LastTestHead(database.db())->testId, run.testId());  // one row, updated in place

  const auto file = ReadProductDataFile(folder.paths().fromStoredPath(row->dataFilePath));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->head[0], "2017-05-03_09:41:07");
  EXPECT_EQ(file->tubes[0][1], "内毒素标准");
  EXPECT_EQ(file->tubes[0][4], "0.5");
  EXPECT_EQ(file->tubes[0][6], "180");
  EXPECT_EQ(file->tubes[1][3], "10×");
  EXPECT_EQ(file->tubes[3][6], "0");  // tube 4 has no name
  EXPECT_EQ(file->tubes[128][1], "反应器温度记录");
  EXPECT_EQ(file->tubes[128][6], "180");
  EXPECT_EQ(LogTexts().last(), "数据采集停止!");
}

TEST_F(ProductRunTest, PulledTubeLosesItsReadingsAndStartsAgain) {
  run.start(setup);
  run.runBegins();
  for (int i = 0; i < 100; ++i) run.applyCycle(Cycle());
  run.applyCycle(Cycle({2}));
  EXPECT_EQ(run.readingCount(2), 0);
  for (int i = 0; i < 5; ++i) run.applyCycle(Cycle());
  EXPECT_EQ(run.readingCount(2), 5);
  const QStringList logTexts = LogTexts();
  EXPECT_EQ(logTexts.count("第2管试管拔出;"), 1);
  EXPECT_EQ(logTexts.count("第2孔插管;"), 2);  // at the first poll and after reinsertion

  const QStringList lines = run.fileLines();
  EXPECT_EQ(lines[2], "######5#9000 9000 9000 9000 9000 #");  // fewer than 16 readings: no plan cells
}

TEST_F(ProductRunTest, LiveOnsetsAndConcentrationsOffAParabola) {
  // lg T = 3.2 - 0.25 lg C + 0.01 (lg C)^2 written as a quadratic curve file for the lots.
  QDir().mkpath(folder.paths().standardFolder());
  QStringList curve = {"2017-05-01_08:00:00", "王", "R1", "0.125", "EC1", "W1", "22", "37.0", "405nm",
                       "3.2", "-0.25", "0.01", "-0.999", "0.005", "5", "90", "TTR_P", "0"};
  ASSERT_TRUE(NarrowText::writeLines(folder.paths().standardFolder() + "/R1_EC1.std", curve));
  run.start(setup);
  ASSERT_TRUE(run.referenceCurve());
  EXPECT_EQ(run.thresholdPercent(), 90);
  EXPECT_EQ(run.referenceCurve()->equationText, "LgTg=3.200-0.250LgC+0.010(LgC)^2");
  run.runBegins();
  for (int i = 0; i < 60; ++i) run.applyCycle(Cycle());
  // Readings fall 1 % a step from reading 40: 0.99^k < 0.9 first at k = 11 (reading 50).
  const auto onset = run.liveOnset(1);
  ASSERT_TRUE(onset);
  EXPECT_NEAR(*onset, 490, 10);
  const LiveResult result = run.liveResult(1);
  EXPECT_EQ(result.name, "内毒素标准");
  EXPECT_EQ(result.elapsed, "600");
  EXPECT_EQ(result.onset, QString::number(*onset));
  const double lgT = std::log10(double(*onset)), a = 3.2, b = -0.25, c = 0.01;
  const double expected = std::pow(10.0, (-std::sqrt(b * b - 4 * c * (a - lgT)) - b) / (2 * c));
  EXPECT_EQ(result.concentration, QString::number(expected, 'f', 3));
  EXPECT_TRUE(run.liveResult(4).name.isEmpty());
}

// A full disk or a locked file: the write is tried under the "@" name; when that fails too
// the user is told once, every failure is in error.txt, and the run goes on.
TEST_F(ProductRunTest, WriteFailuresAreCountedRenamedAndTold) {
  run.start(setup);
  run.runBegins();
  run.applyCycle(Cycle());
  const QString first = run.dataFilePath();
  QDir().mkpath(first);  // a folder where the file should be: the write fails
  ASSERT_TRUE(run.writeAtTick());
  EXPECT_TRUE(run.dataFilePath().endsWith("2017-05-03_094107@1.dat"));
  const QString retry1 = run.dataFilePath();
  QFile::remove(retry1);
  QDir().mkpath(retry1);
  QDir().mkpath(QString(retry1).replace("@1", "@2"));
  QDir().mkpath(QString(retry1).replace("@1", "@3"));
  EXPECT_FALSE(run.writeAtTick());
  EXPECT_EQ(FindTestHead(database.db(), run.testId())->dataFilePath.right(12), "094107@1.dat");
  EXPECT_FALSE(run.writeAtTick());
  EXPECT_EQ(run.writeFailures(), 3);
  EXPECT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "error");
  const QStringList errors = NarrowText::readLines(folder.paths().errorLog());
  EXPECT_EQ(errors.size(), 2);
}

TEST_F(ProductRunTest, LostSlotCarriesTheLastReadingForwardMarkedAsLost) {
  run.start(setup);
  run.runBegins();
  for (int i = 0; i < 3; ++i) run.applyCycle(Cycle());
  run.slotLost();
  EXPECT_EQ(run.readingCount(2), 4);
  EXPECT_EQ(run.readings(2).back(), 9000);
  EXPECT_EQ(run.lostSlots(), 1);
  EXPECT_EQ(run.lostReadings(2), std::vector<int>{4});
  EXPECT_TRUE(run.lostReadings(4).empty());  // no tube, nothing carried
}

TEST_F(ProductRunTest, StopBeforeAnyPollWritesNoRow) {
  run.start(setup);
  run.runBegins();
  run.stop(false);
  EXPECT_FALSE(LastTestHead(database.db()));
  EXPECT_TRUE(QFile::exists(run.dataFilePath()));
}

TEST_F(ProductRunTest, FlatReferenceCurveIsToldOnceAndGivesNoConcentration) {
  QDir().mkpath(folder.paths().standardFolder());
  ASSERT_TRUE(NarrowText::writeLines(folder.paths().standardFolder() + "/R1_EC1.std",
                                     {"d", "o", "R1", "s", "EC1", "w", "r", "37", "405", "3.2", "-0.25", "0", "-0.9",
                                      "0.005", "5", "95", "TTR_P", "0"}));
  run.start(setup);
  run.runBegins();
  for (int i = 0; i < 60; ++i) run.applyCycle(Cycle());
  EXPECT_TRUE(run.liveResult(1).concentration.isEmpty());
  EXPECT_FALSE(run.liveResult(1).onset.isEmpty());
  run.liveResult(1);
  EXPECT_EQ(prompter.texts(), QStringList({"异常的被零除！"}));
}

// The lots' reference curve as a link to an endless device: the run starts without live
// concentrations and the file is named, instead of the start running out of memory.
TEST_F(ProductRunTest, AReferenceCurveThatCannotBeReadIsNamedAndTheRunGoesOn) {
  QDir().mkpath(folder.paths().standardFolder());
  const QString path = folder.paths().standardFolder() + "/R1_EC1.std";
  ASSERT_TRUE(QFile::link("/dev/zero", path));
  run.start(setup);
  EXPECT_FALSE(run.referenceCurve());
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "warning");
  EXPECT_TRUE(prompter.asked()[0].text.contains(path));
  run.runBegins();
  run.applyCycle(Cycle());
  EXPECT_EQ(run.readingCount(1), 1);
}
