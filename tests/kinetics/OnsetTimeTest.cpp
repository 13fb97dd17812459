#include <gtest/gtest.h>

#include <algorithm>

#include "QtPrinters.h"
#include "ReadingFixtures.h"
#include "kinetics/OnsetTime.h"
#include "kinetics/Rounding.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;
using fixtures::Flat;
using fixtures::Steps;

namespace {

struct OnsetCase {
  const char* what;
  QString readings;
  double percent;
  int expected;
};

// Readings 1000 up to reading 100, 900 at 101, 800 from 102 on (360 readings).
const QString kTwoStepFall = Steps(360, {{1, 1000}, {101, 900}, {102, 800}});

TEST(TubeTime, OnsetTimesAtThresholdsInUse) {
  DiagnosticList notes;
  const OnsetCase cases[] = {
      {"flat curve never crosses: time of the last reading", Flat(360, 1000), 95, 3600},
      {"flat 75-minute curve", Flat(450, 1000), 94, 4500},
      {"all 2000 readings present", Flat(2000, 1000), 90, 19990},
      {"readings past the 2000th are ignored", Flat(2100, 1000), 90, 19990},
      {"15 readings: no data", Flat(15, 1000), 95, 0},
      {"empty string: no data", QString(), 95, 0},
      // 1000 + 10*(0.95-1.0)/(0.9-1.0) = 1005
      {"crossing between readings 100 and 101 at 95", kTwoStepFall, 95, 1005},
      // 1000 + 10*(0.94-1.0)/(0.9-1.0) = 1006
      {"crossing between readings 100 and 101 at 94", kTwoStepFall, 94, 1006},
      // reading 101 is exactly 90 %: not below, so the crossing is 101 -> 102 at 1010 + 0
      {"reading exactly on the threshold", kTwoStepFall, 90, 1010},
      // 1010 + 10*(0.85-0.9)/(0.8-0.9) = 1015
      {"crossing between readings 101 and 102 at 85", kTwoStepFall, 85, 1015},
      {"below the threshold from reading 16 on: never caught",
       Steps(360, {{1, 1000}, {16, 800}}), 95, 3600},
      {"straight drop to 0 at reading 200 is not interpolated",
       Steps(360, {{1, 1000}, {200, 0}, {201, 1000}}), 95, 1990},
      // a one-reading dip to 500 at reading 50: 490 + 10*(0.95-1)/(0.5-1) = 491
      {"a downward spike is the first crossing",
       Steps(360, {{1, 1000}, {50, 500}, {51, 1000}}), 95, 491},
      {"an upward spike does not cross", Steps(360, {{1, 1000}, {50, 5000}, {51, 1000}}), 95, 3600},
  };
  for (const OnsetCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TubeTime(c.readings, c.percent, notes), c.expected);
  }
}

TEST(TubeTime, OffsetTokenOfAFullLengthStringReadsAsOneMoreReading) {
  DiagnosticList notes;
  // 4500 + 10*(0.95-1)/(0.05-1) = 4500.53 -> 4501
  EXPECT_EQ(TubeTime(Flat(450, 3000) + "150", 95, notes), 4501);
  EXPECT_EQ(TubeTime(Flat(450, 3000) + "0", 95, notes), 4500);
}

TEST(TubeTime, BadTokensReadAsZero) {
  DiagnosticList notes;
  const QString head = Flat(49, 1000);
  const QString tail = Flat(100, 1000);
  // A zero reading at 50 stops the scan at reading 49.
  for (const char* token : {"abc", "12x", "1.5", "99999999999", "2147483648", "--5", "+"}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(TubeTime(head + token + " " + tail, 95, notes), 490);
  }
  // A negative reading is a reading: 490 + 10*(0.95-1)/(-0.005-1) = 490.4975 -> 490
  EXPECT_EQ(TubeTime(head + "-5 " + tail, 95, notes), 490);
  // Runs of blanks and surrounding white space separate nothing more.
  EXPECT_EQ(TubeTime("  \t" + Flat(100, 1000).replace(" ", "   ") + "\r\n", 95, notes), 1000);
}

TEST(TubeTime, ExactHalvesRoundToEven) {
  DiagnosticList notes;
  // Baseline 1024 and a 50 % threshold keep the arithmetic exact:
  // 1000 + 10*(512-556)/(476-556) = 1005.5 -> 1006; 1000 + 10*(512-548)/(468-548) = 1004.5 -> 1004
  EXPECT_EQ(TubeTime(Steps(360, {{1, 1024}, {100, 556}, {101, 476}}), 50, notes), 1006);
  EXPECT_EQ(TubeTime(Steps(360, {{1, 1024}, {100, 548}, {101, 468}}), 50, notes), 1004);
  const std::pair<double, int> halves[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2},
                                           {2.4999, 2}, {2.5001, 3}};
  for (auto [value, expected] : halves) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(TubeTime, ZeroBaselineIsNoDataAndLogged) {
  DiagnosticList notes;
  EXPECT_EQ(TubeTime(Steps(360, {{1, 1000}, {13, 0}, {16, 1000}}), 95, notes), 0);
  EXPECT_EQ(notes.lines,
            QStringList{"if yav<>0 then begin y1:=Dtmp[i]/yav;  y2:=Dtmp[i+1]/yav;end"});
}

TEST(TubeTime, HugeReadingsDoNotOverflowTheBaseline) {
  DiagnosticList notes;
  // Three readings near the 32-bit limit sum beyond it.
  EXPECT_EQ(TubeTime(Flat(100, 2000000000), 95, notes), 1000);
}

TEST(MeanTime, ReplicateRules) {
  DiagnosticList notes;
  using fixtures::OnsetAt50;
  struct Case {
    QString s1, s2, s3;
    int t1, t2, t3, mean;
    const char* cv;
  };
  const Case cases[] = {
      {OnsetAt50(1200), "", "", 1200, 0, 0, 1200, "0.000"},
      {OnsetAt50(1200), "", OnsetAt50(1300), 1200, 0, 1300, 1200, "0.000"},  // second missing
      {"", OnsetAt50(1200), OnsetAt50(1300), 0, 1200, 1300, 0, "0.000"},
      // sqrt((1200-1250)^2 + (1300-1250)^2)/1250*100 = 5.6569
      {OnsetAt50(1200), OnsetAt50(1300), "", 1200, 1300, 0, 1250, "5.657"},
      // mean 1000.5 rounds to 1000: sqrt(0^2 + 1^2)/1000*100 = 0.1
      {OnsetAt50(1000), OnsetAt50(1001), "", 1000, 1001, 0, 1000, "0.100"},
      // mean 1001.5 rounds to 1002: sqrt(1^2 + 0^2)/1002*100 = 0.0998
      {OnsetAt50(1001), OnsetAt50(1002), "", 1001, 1002, 0, 1002, "0.100"},
      // sqrt((100^2 + 0 + 100^2)/2)/1100*100 = 9.0909
      {OnsetAt50(1000), OnsetAt50(1100), OnsetAt50(1200), 1000, 1100, 1200, 1100, "9.091"},
      // mean 3611/3 = 1203.67 -> 1204; sqrt((3^2 + 1^2 + 3^2)/2)/1204*100 = 0.25600
      {OnsetAt50(1201), OnsetAt50(1203), OnsetAt50(1207), 1201, 1203, 1207, 1204, "0.256"},
  };
  for (const Case& c : cases) {
    const ReplicateTimes times = MeanTime(c.s1, c.s2, c.s3, 50, notes);
    SCOPED_TRACE(testing::Message() << c.t1 << "/" << c.t2 << "/" << c.t3);
    EXPECT_EQ(times.t1, c.t1);
    EXPECT_EQ(times.t2, c.t2);
    EXPECT_EQ(times.t3, c.t3);
    EXPECT_EQ(times.mean, c.mean);
    EXPECT_EQ(TimeCoeff(times.t1, times.t2, times.t3, times.mean, notes), c.cv);
    const Readings r1 = Readings::parse(c.s1), r2 = Readings::parse(c.s2), r3 = Readings::parse(c.s3);
    EXPECT_EQ(E_Time(50, r1, r2, r3, notes), double(c.mean));
  }
}

TEST(TimeCoeff, ZeroMeanIsLoggedAndGivesZero) {
  DiagnosticList notes;
  EXPECT_EQ(TimeCoeff(10, 20, 30, 0, notes), "0.000");
  EXPECT_EQ(TimeCoeff(10, 20, 0, 0, notes), "0.000");
  EXPECT_EQ(notes.lines, (QStringList{"if Tav<>0 then Coeff:=Sqrt(ds1/2)/Tav ",
                                      "if Tav<>0 then Coeff:=Sqrt(ds1)/Tav"}));
}

TEST(Readings, ParsedAndAppendedFormsAgree) {
  DiagnosticList notes;
  Readings live;
  for (int i = 0; i < 120; ++i) live.append(i < 100 ? 1000 : 900);
  const QString stored = live.toReadingString();
  EXPECT_EQ(stored, Steps(120, {{1, 1000}, {101, 900}}));
  EXPECT_EQ(Readings::parse(stored).values(), live.values());
  EXPECT_EQ(TubeTime(live, 94, notes), TubeTime(stored, 94, notes));
}

}  // namespace

namespace {

// 1000 up to reading 99, then 10 less per reading: reading i stands at 1 - (i - 99) / 100 of
// the baseline, so a 94.5 % threshold is crossed between readings 104 (95 %) and 105 (94 %)
// at 1045 s, and the straight line over any lost slot meets the same point.
Readings LinearFallWithLost(const std::vector<int>& lost) {
  std::vector<std::int32_t> values;
  for (int i = 1; i <= 360; ++i) values.push_back(std::max(1000 - 10 * std::max(i - 99, 0), 100));
  // A lost slot holds the reading before it, as the run carries it.
  for (int k : lost) values[size_t(k - 1)] = values[size_t(k - 2)];
  Readings readings = Readings::fromValues(values);
  for (int k : lost) readings.markLost(k);
  return readings;
}

struct GapCase {
  const char* what;
  std::vector<int> lost;
  int seconds;  // when the onset stands
  OnsetState state;
};

}  // namespace

// An onset is a result only when the crossing lies between measured readings at most one lost
// slot apart; lost readings are never taken for measured ones.
TEST(FindTubeOnset, LostSlotsAroundTheCrossing) {
  const GapCase cases[] = {
      {"no lost slot", {}, 1045, OnsetState::Measured},
      {"one lost slot before the crossing", {101}, 1045, OnsetState::Measured},
      {"two lost slots before the crossing", {101, 102}, 1045, OnsetState::Measured},
      {"one lost slot at the crossing, after it", {105}, 1045, OnsetState::Measured},
      {"one lost slot at the crossing, before it", {104}, 1045, OnsetState::Measured},
      {"two lost slots at the crossing", {104, 105}, 1030, OnsetState::InGap},
      {"two lost slots from the reading after the crossing", {105, 106}, 1040, OnsetState::InGap},
      {"two lost slots after the crossing", {106, 107}, 1045, OnsetState::Measured},
      {"the whole baseline lost", {13, 14, 15}, 0, OnsetState::InGap},
  };
  DiagnosticList notes;
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Readings readings = LinearFallWithLost(c.lost);
    const TubeOnset onset = FindTubeOnset(readings, 94.5, notes);
    EXPECT_EQ(onset.state, c.state);
    if (c.state == OnsetState::Measured) {
      EXPECT_EQ(onset.seconds, c.seconds);
    }
    // The marks survive the reading string, which older readers read as before.
    const Readings reread = Readings::parse(readings.toReadingString());
    EXPECT_EQ(reread.lost(), c.lost);
    EXPECT_EQ(reread.values(), readings.values());
  }
  EXPECT_TRUE(notes.lines.isEmpty());
}

TEST(FindTubeOnset, CarriedReadingsWithoutMarksReadAsMeasured) {
  // The same string with single blanks (an older file): the carried level is taken as read.
  DiagnosticList notes;
  const Readings marked = LinearFallWithLost({104, 105});
  QString plain = marked.toReadingString();
  plain.replace("  ", " ");
  const TubeOnset onset = FindTubeOnset(Readings::parse(plain), 94.5, notes);
  EXPECT_EQ(onset.state, OnsetState::Measured);
  EXPECT_EQ(onset.seconds, TubeTime(plain, 94.5, notes));
}
