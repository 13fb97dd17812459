/*
 * Tests the self-test's per-well statistics by feeding it built readings answers, one applyAnswers
 * call per cycle. Covers the one-digit deviation text, baselines, cells and flags, the
 * thirty-minute limit with its reset, and answers cut short.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "instrument/SelfTest.h"

using namespace tubalyx;

namespace {

// A readings answer of 16 data segments; reading of well k from `reading`.
template <typename F>
QString AnswerOf(F reading) {
  // Well k is m*8+g, so it runs 1..128: for example m=1, g=1 gives well 9.
  QString answer = "$HEADER0000#";
  for (int m = 0; m < 16; ++m) {
    answer += '$';
    for (int g = 1; g <= 8; ++g) answer += QStringLiteral("%1,").arg(reading(m * 8 + g), 5, 10, QLatin1Char('0'));
    answer += '#';
  }
  return answer + '*';
}

// The self-test reads 370 from this answer and shows it as "37.0℃", as the baseline test checks at
// its end.
const QString kTemperature = "ABCDEFGH370XX";

}  // namespace

TEST(DeviationText, OneSignificantDigit) {
  // Values of 10 and above take E notation: 9.99 rounds to 10 and is written "1E1", and 2.5
  // becomes "3".
  const std::pair<double, const char*> cases[] = {{0, "0"},      {9.99, "1E1"}, {5.2, "5"},    {-3.4, "-3"},
                                                  {25, "3E1"},   {-12, "-1E1"}, {0.4, "0.4"}, {0.046, "0.05"},
                                                  {150, "2E2"},  {2.5, "3"}};
  for (auto [value, text] : cases) EXPECT_EQ(DeviationText(value), text) << value;
}

TEST(SelfTest, BaselineDeviationsCellsAndFlags) {
  SelfTest test;
  EXPECT_EQ(test.well(17).cell, "(17)");
  const int baseline[] = {10000, 10010, 10020};
  for (int cycle = 1; cycle <= 40; ++cycle) {
    test.applyAnswers(kTemperature, AnswerOf([&](int k) {
      if (k == 2) return 0;  // empty well
      // Cycles 13 to 15 give every non-empty well 10000, 10010 and 10020, whose mean of 10010 is
      // the baseline checked below.
      if (cycle >= 13 && cycle <= 15) return baseline[cycle - 13];
      if (k == 5) return 10000 + 30 * cycle;                       // drifting
      if (k == 9) return cycle % 2 ? 10300 : 9700;                 // noisy
      // 10110 is 100 above the baseline of 10010, about 9.99 per mille. This is the well's largest
      // deviation, shown as "1E1" in its cell.
      if (k == 1 && cycle == 20) return 10110;                      // +9.99 per mille once
      return 10010 + (cycle % 3);
    }));
    if (cycle == 14) {
      EXPECT_EQ(test.well(1).cell, "001: 10010");
      EXPECT_EQ(test.well(2).cell, "");
    }
  }
  EXPECT_EQ(test.well(1).baseline, 10010);
  EXPECT_NEAR(test.well(1).largest, 9.99, 0.01);
  EXPECT_EQ(test.well(1).cell, "001: 10010,1E1,0");
  // Well 5 drifts 30 per cycle and well 9 swings by ±300; well 1's single excursion is not
  // flagged.
  EXPECT_EQ(test.flaggedWells(), (std::vector<int>{5, 9}));
  EXPECT_EQ(test.temperatureText(), "37.0℃");
  // 40 cycles give 400 s, so each cycle counts as 10 s.
  EXPECT_EQ(test.timeText(), "400s");
  EXPECT_EQ(test.temperatures().back(), 370);
}

TEST(SelfTest, StopsAfterThirtyMinutesAndStartsAfresh) {
  SelfTest test;
  const QString answer = AnswerOf([](int k) { return k == 3 ? 10000 : 12000; });
  int cycles = 0;
  while (!test.timeIsUp()) {
    test.applyAnswers(kTemperature, answer);
    ++cycles;
  }
  // 180 cycles of 10 s each make the thirty minutes.
  EXPECT_EQ(cycles, 180);
  test.start();
  EXPECT_EQ(test.cycles(), 0);
  EXPECT_EQ(test.well(3).baseline, 0);
  EXPECT_EQ(test.well(3).largest, 0);
  EXPECT_EQ(test.well(3).cell, "(3)");
}

// A cut answer would move readings into other wells: that cycle's readings count as missing,
// and the baseline is the mean of the readings that came.
TEST(SelfTest, DamagedAnswerIsMissingNotMisplaced) {
  SelfTest test;
  const QString good = AnswerOf([](int) { return 10000; });
  // Cutting off the first 30 characters drops the header and part of the first segment, during a
  // baseline cycle.
  for (int cycle = 1; cycle <= 16; ++cycle) test.applyAnswers(kTemperature, cycle == 14 ? good.mid(30) : good);
  EXPECT_EQ(test.well(8).baseline, 10000);
  EXPECT_TRUE(test.flaggedWells().empty());
}
