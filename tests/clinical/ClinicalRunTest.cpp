#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <utility>

#include <QRegularExpression>

#include "RunFixture.h"
#include "clinical/ClinicalRun.h"

using namespace tubalyx;

namespace {

WellReadingTable TableOf(std::initializer_list<std::pair<int, std::int32_t>> runs) {
  WellReadingTable table;
  for (auto [count, value] : runs)
    for (int i = 0; i < count; ++i) table.addReading(value, kFullRunReadings);
  return table;
}

TEST(WellReadingTable, SpikeIsReplacedByTheMeanOfItsNeighbours) {
  const WellReadingTable t = TableOf({{18, 1000}, {1, 1100}, {1, 1002}});
  EXPECT_EQ(t.at(19), 1001);
  EXPECT_EQ(t.offset(), 0);
}

TEST(WellReadingTable, LastingStepsAreTakenOffThroughTheOffset) {
  // Up by 100 after reading 18, up by another 100 after reading 24: both steps go, and the
  // second is not taken off twice.
  WellReadingTable t = TableOf({{18, 1000}, {6, 1100}, {6, 1200}});
  for (int i = 19; i <= 30; ++i) EXPECT_EQ(t.at(i), 1000) << i;
  EXPECT_EQ(t.offset(), 200);

  const WellReadingTable down = TableOf({{20, 1000}, {5, 900}});
  EXPECT_EQ(down.at(25), 1000);
  EXPECT_EQ(down.offset(), -100);
}

TEST(WellReadingTable, FullTableCarriesItsOffsetAndNegativesRead100) {
  WellReadingTable t = TableOf({{18, 1000}, {500, 1100}});
  ASSERT_EQ(t.count(), kFullRunReadings);
  const Readings r = t.asReadings(kFullRunReadings);
  EXPECT_EQ(r.count(), kFullRunReadings + 1);
  EXPECT_EQ(r.at(kFullRunReadings + 1), 100);
  EXPECT_EQ(TableOf({{1, 50}}).asReadings(kFullRunReadings).count(), 1);

  WellReadingTable low = TableOf({{18, 1000}, {3, 1100}});
  low.addReading(50, kFullRunReadings);  // 50 - offset 100 < 0
  EXPECT_EQ(low.at(22), 100);
}

TEST(WellReadingTable, LostSlotsCarryTheLastReadingAndAreCounted) {
  WellReadingTable t = TableOf({{20, 1000}});
  t.carryForward(kFullRunReadings);
  t.carryForward(kFullRunReadings);
  t.addReading(970, kFullRunReadings);  // a real drop after a gap is no step to be taken off
  t.addReading(969, kFullRunReadings);
  t.addReading(968, kFullRunReadings);
  EXPECT_EQ(t.count(), 25);
  EXPECT_EQ(t.at(22), 1000);
  EXPECT_EQ(t.at(23), 970);
  EXPECT_EQ(t.offset(), 0);
  EXPECT_EQ(t.gaps(), (std::vector<int>{21, 22}));
  WellReadingTable empty;
  empty.carryForward(kFullRunReadings);
  EXPECT_EQ(empty.count(), 0);
}

class RecordingJudge : public SampleJudge {
 public:
  // The results carry the state of the sample's readings as the evaluation gives it.
  SampleResult liveResult(const RunSample& s) override { return Result("live", s, true); }
  SampleResult store(const RunSample& s) override {
    stored.push_back({s.record[1], s.tubes[0].count(), s.tubes[1].count(), ticks});
    // What a message box shown here would do: the next tick runs inside it.
    if (duringStore) std::exchange(duringStore, nullptr)();
    return Result("stored", s, false);
  }
  static SampleResult Result(const QString& text, const RunSample& s, bool measuring) {
    const ReadingsState state = SampleReadingsState({"1", s.record[10], "血浆", "L", 1, s.tubes, measuring});
    // A sample named "异常" is one whose curves the evaluation calls abnormal (judged at 85 %).
    const int threshold = s.record[1] == "异常" ? 85 : 90;
    return {{}, state == ReadingsState::Missing ? ReadingsStateText(state) : text, {}, threshold, state};
  }
  std::function<void()> duringStore;
  struct Stored {
    QString name;
    int count1, count2, atTick;
  };
  std::vector<Stored> stored;
  int ticks = 0;
};

class ClinicalRunTest : public RunFixtureBase, public ::testing::Test {
 protected:
  ClinicalRunTest() : run(table, judge, clock, prompter, "王") {
    readingCount = [this](int w) { return run.readingCount(w); };
  }

  // Wells and the cycle from which a tube stands in them, with their curves.
  struct Tube {
    int well;
    int fromCycle;
    std::function<int(int reading)> curve;
  };

  static int Falling(int i) { return std::max(1000 - 5 * std::max(i - 100, 0), 300); }

  // Runs until the run stops on its own (or maxCycles); returns the number of ticks.
  int runCycles(const std::vector<Tube>& tubes, int maxCycles) {
    run.start();
    for (int q = 1; q <= maxCycles; ++q) {
      judge.ticks = q;
      if (run.timeIsUp()) {
        run.runEnds(RunEnd::TimeUp);
        return q;
      }
      run.tickPass();
      for (int lost = 0; lost < lostPerCycle(q); ++lost) run.slotLost();
      CycleData cycle;
      cycle.temperatureDigits = temperatureAt(q);
      for (const Tube& t : tubes) {
        if (q < t.fromCycle) continue;
        cycle.present[t.well - 1] = true;
        cycle.readings[t.well - 1] = t.curve(run.readingCount(t.well) + 1);
      }
      run.cycleCompleted(cycle);
    }
    return maxCycles;
  }

  std::function<int(int cycle)> lostPerCycle = [](int) { return 0; };
  std::function<QString(int cycle)> temperatureAt = [](int) { return QStringLiteral("370"); };
  RecordingJudge judge;
  ClinicalRun run;
};

TEST_F(ClinicalRunTest, EachSampleIsStoredAtItsOwnMeasuringTime) {
  fill(1, "甲", kGlucanItem, 1);
  fill(3, "乙", kGlucanItem, 1);
  fill(5, "丙", kEndotoxinItem, 2);
  fill(8, "丁", kGlucanItem, 1);  // too turbid: never stored
  const auto turbid = [](int i) { return i < 4 ? 200 : 1000; };
  const int ticks = runCycles({{1, 1, Falling}, {3, 121, Falling}, {5, 1, Falling}, {6, 2, Falling}, {8, 1, turbid}},
                              1000);

  ASSERT_EQ(judge.stored.size(), 3u);
  EXPECT_EQ(judge.stored[0].name, "甲");
  EXPECT_EQ(judge.stored[0].count1, 360);
  EXPECT_EQ(judge.stored[0].atTick, 361);
  EXPECT_EQ(judge.stored[1].name, "丙");  // both tubes full: 450 readings plus the offset token
  EXPECT_EQ(judge.stored[1].count1, 451);
  EXPECT_EQ(judge.stored[1].count2, 451);
  EXPECT_EQ(judge.stored[1].atTick, 452);
  EXPECT_EQ(judge.stored[2].name, "乙");
  EXPECT_EQ(judge.stored[2].atTick, 481);
  // The run ends when the latest tube has run its full time.
  EXPECT_EQ(ticks, 571);
  EXPECT_EQ(prompter.texts(), QStringList{"采集时间到! "});
  EXPECT_EQ(logTexts().last(), "采集时间到！");

  // Stored rows keep name and the stored result; their wells read 0 but keep their counts.
  EXPECT_EQ(table.cell(1, TubeColumn::Name), "甲");
  EXPECT_EQ(table.cell(1, TubeColumn::Result), "stored");
  EXPECT_EQ(table.cell(1, TubeColumn::Item), "");
  EXPECT_EQ(run.well(1).at(5), 0);
  EXPECT_EQ(run.well(6).count(), 450);
  EXPECT_EQ(table.cell(8, TubeColumn::Item), kGlucanItem);
  EXPECT_EQ(run.temperatureText(), "37.0");
  EXPECT_EQ(run.elapsedText(), "01:35:00");
}

TEST_F(ClinicalRunTest, RunStopsOnceEverySampleIsStored) {
  fill(1, "甲", kGlucanItem, 1);
  const int ticks = runCycles({{1, 1, Falling}}, 1000);
  ASSERT_EQ(judge.stored.size(), 1u);
  EXPECT_EQ(ticks, 362);  // first tick after 3598 s with no live first reading
}

TEST_F(ClinicalRunTest, PulledTubeStartsAgainAndIsLogged) {
  fill(10, "戊", kGlucanItem, 1);
  run.start();
  CycleData in;
  in.present[9] = true;
  in.readings[9] = 1000;
  for (int i = 0; i < 30; ++i) run.cycleCompleted(in);
  CycleData out;
  run.cycleCompleted(out);
  EXPECT_EQ(run.readingCount(10), 0);
  in.readings[9] = 1500;
  run.cycleCompleted(in);
  EXPECT_EQ(run.readingCount(10), 1);
  EXPECT_EQ(run.well(10).at(1), 1500);
  const QStringList logs = logTexts();
  EXPECT_EQ(logs.count("第10孔插管;"), 2);
  EXPECT_EQ(logs.count("第10管试管拔出;"), 1);
}

TEST_F(ClinicalRunTest, StopAskedAndRefused) {
  run.start();
  prompter.answerQuestions({false, true});
  EXPECT_FALSE(run.confirmStop());
  EXPECT_TRUE(run.running());
  EXPECT_TRUE(run.confirmStop());
  run.runEnds(RunEnd::UserStop);
  EXPECT_FALSE(run.running());
  EXPECT_EQ(logTexts(), QStringList{"点击采集停止！"});
  EXPECT_EQ(prompter.texts(), QStringList({"真的要停止数据采集吗? ", "真的要停止数据采集吗? "}));
}

// A message raised while a sample is stored may let the next tick run before it returns (a
// box's own event loop): the sample is already cleared then and is never stored twice.
TEST_F(ClinicalRunTest, SampleIsStoredOnceWhateverRunsDuringItsStore) {
  fill(1, "甲", kGlucanItem, 1);
  judge.duringStore = [this] { run.tickPass(); };
  runCycles({{1, 1, Falling}}, 1000);
  ASSERT_EQ(judge.stored.size(), 1u);
  EXPECT_EQ(table.cell(1, TubeColumn::Result), "stored");
}

// Lost slots keep their place in time: a sample is stored at the same tick as without them,
// and one with more than a few lost slots around its onset says so in the table.
TEST_F(ClinicalRunTest, LostSlotsKeepTheirPlaceAndMarkTheSample) {
  fill(1, "甲", kGlucanItem, 1);
  fill(2, "乙", kGlucanItem, 1);
  // Well 2's curve falls from reading 100 on; around it, every other slot is lost.
  lostPerCycle = [](int q) { return q >= 90 && q <= 110 && q % 3 == 0 ? 1 : 0; };
  runCycles({{1, 1, [](int) { return 1000; }}, {2, 1, Falling}}, 1000);
  ASSERT_EQ(judge.stored.size(), 2u);
  // Every slot, lost or not, moved the wells on: the 360th reading came after 360 slots.
  EXPECT_EQ(judge.stored[0].atTick, 361 - 7);
  EXPECT_EQ(judge.stored[0].count1, 360);
  EXPECT_EQ(run.well(2).gaps().size(), 7u);
  EXPECT_EQ(table.cell(1, TubeColumn::Result), "stored (读数有缺失)");  // a curve that never fell
  EXPECT_EQ(table.cell(2, TubeColumn::Result), "stored (读数有缺失)");
}

// While the instrument cannot be reached, the samples that wait for it say so; the wells keep
// to the run's clock with lost slots.
TEST_F(ClinicalRunTest, SamplesWaitingForTheInstrumentAreShown) {
  fill(1, "甲", kGlucanItem, 1);
  fill(3, "乙", kGlucanItem, 1);
  runCycles({{1, 1, [](int) { return 1000; }}}, 20);
  run.linkChanged(false);
  run.slotLost();
  run.tickPass();
  EXPECT_EQ(table.cell(1, TubeColumn::Result), kWaitingText);
  EXPECT_EQ(table.cell(3, TubeColumn::Result), "");  // no tube yet: nothing to wait for
  EXPECT_EQ(run.readingCount(1), 21);
  EXPECT_EQ(run.well(1).gaps(), std::vector<int>{21});
  run.linkChanged(true);
  EXPECT_EQ(table.cell(1, TubeColumn::Result), "");
  CycleData cycle;
  cycle.present[0] = true;
  cycle.readings[0] = 990;
  run.cycleCompleted(cycle);
  EXPECT_EQ(run.readingCount(1), 22);
  EXPECT_EQ(run.well(1).at(21), 1000);
  EXPECT_EQ(run.elapsedText(), "00:03:40");
}

// A stored sample's row is not waiting for anything: its result stays through an outage and
// after the link returns, so the well's pull-before-refill guard still holds.
TEST_F(ClinicalRunTest, StoredSampleKeepsItsResultThroughAnOutage) {
  fill(1, "甲", kGlucanItem, 1);
  fill(3, "乙", kEndotoxinItem, 1);
  runCycles({{1, 1, [](int) { return 1000; }}, {3, 1, [](int) { return 1000; }}}, 365);
  ASSERT_EQ(judge.stored.size(), 1u);
  ASSERT_EQ(table.cell(1, TubeColumn::Result), "stored");
  run.linkChanged(false);
  run.slotLost();
  run.tickPass();
  EXPECT_EQ(table.cell(1, TubeColumn::Result), "stored");
  EXPECT_EQ(table.cell(3, TubeColumn::Result), kWaitingText);  // not stored yet: it waits
  run.linkChanged(true);
  EXPECT_EQ(table.cell(1, TubeColumn::Result), "stored");
  EXPECT_EQ(table.cell(3, TubeColumn::Result), "");
  EXPECT_TRUE(run.stored(1));
  EXPECT_FALSE(run.stored(3));
  EXPECT_EQ(judge.stored.size(), 1u);
}

}  // namespace

// While the run goes on: a negative control that reacts, a pair whose tubes react ten minutes
// apart, a rising signal, a sample the evaluation calls abnormal, a lost slot and an incubator
// too warm for two and a half minutes each show at their wells and go to the operation log
// once, however many ticks they stay true; the run is not held up by any of them.
TEST_F(ClinicalRunTest, EarlyWarningsShowAtTheirWellsAndAreLoggedOnce) {
  fill(1, "质控阴性-", kGlucanItem, 1);
  fill(3, "甲", kEndotoxinItem, 2);
  fill(6, "乙", kGlucanItem, 1);
  fill(8, "异常", kGlucanItem, 1);
  const auto fallingLate = [](int i) { return Falling(i - 60); };
  const auto rising = [](int i) { return 1000 + 2 * i; };
  lostPerCycle = [](int q) { return q == 50 ? 1 : 0; };
  temperatureAt = [](int q) { return QString(q >= 200 && q < 215 ? "390" : "370"); };
  runCycles({{1, 1, Falling}, {3, 1, Falling}, {4, 1, fallingLate}, {6, 1, rising}, {8, 1, Falling}}, 300);
  EXPECT_EQ(run.readingCount(1), 301) << "the run kept its pace: 300 readings and the lost slot";

  const EarlyWarnings& warnings = run.warnings();
  const struct {
    int well;
    const char* shown;
  } rows[] = {{1, "阴性对照达限"}, {3, "平行管差异过大"}, {4, "平行管差异过大"}, {6, "曲线异常"}, {8, "曲线异常"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.well);
    EXPECT_TRUE(warnings.tubeText(row.well).contains(row.shown)) << warnings.tubeText(row.well).toStdString();
    EXPECT_TRUE(warnings.tubeText(row.well).contains("读数缺失"));
  }
  EXPECT_TRUE(warnings.tubeText(2).isEmpty());
  EXPECT_FALSE(warnings.tubeText(1).contains("曲线异常"));

  const QStringList lines = logTexts().filter(QRegularExpression("^预警："));
  // In the order they became true: the rise at reading 40, the lost slot of cycle 50, the
  // control's 90 % onset, the abnormal sample once it is judged, the pair once the later tube
  // has been read long enough past the other's onset, and the seventh warm cycle.
  EXPECT_EQ(lines, QStringList({"预警：曲线异常：第6管", "预警：读数缺失：第1、3、4、6、8管",
                                "预警：阴性对照达限：第1管 1200 s", "预警：曲线异常：第8管",
                                "预警：平行管差异过大：第3、4管 第3管 1200 s 达限，第4管 1390 s 未达限（CV 10.4% > 10%）",
                                "预警：温度超出37±1℃：39.0℃，自 2010 s 起已超过1分钟"}))
      << lines.join('\n').toStdString();
}
