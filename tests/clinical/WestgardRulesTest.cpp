/*
 * Tests `JudgeWestgard` and `WestgardMarks` on z-values, built as one or two control levels per
 * run. `Broken` judges a whole series, then checks whether a named rule is marked at the series'
 * last point. The table test puts each rule just inside and just outside its limit. The last test
 * checks that 4-1s needs no earlier 2 SD point, and that a rejection is listed before its warning.
 */
#include <gtest/gtest.h>

#include "clinical/WestgardRules.h"

namespace tubalyx {
namespace {

// One level, one point per run.
std::vector<QcPoint> OneLevel(const std::vector<double>& z) {
  std::vector<QcPoint> points;
  // Each value gets its own run index at level 0, so every rule that spans points has to look
  // across runs.
  for (size_t i = 0; i < z.size(); ++i) points.push_back({static_cast<int>(i), 0, z[i]});
  return points;
}

// Two levels per run: {level 0, level 1} of run 0, then of run 1, …
std::vector<QcPoint> TwoLevels(const std::vector<std::pair<double, double>>& runs) {
  std::vector<QcPoint> points;
  for (size_t run = 0; run < runs.size(); ++run) {
    // Both points of a run share its index, and level 0 goes in first, so the last point is always
    // level 1 of the last run.
    points.push_back({static_cast<int>(run), 0, runs[run].first});
    points.push_back({static_cast<int>(run), 1, runs[run].second});
  }
  return points;
}

bool Broken(const std::vector<QcPoint>& points, const QString& rule) {
  const auto violations = JudgeWestgard(points);
  // This is the index of the last point. The expected outcome of every case is judged there.
  const int last = static_cast<int>(points.size()) - 1;
  // Splitting the comma-separated marks and matching whole names keeps "1-2s" from matching
  // "1-3s".
  return WestgardMarks(violations, last).split(", ").contains(rule);
}

struct RuleCase {
  const char* what;
  std::vector<QcPoint> points;
  const char* rule;
  bool broken;  // at the last point
};

TEST(WestgardRules, EachRuleJustMetAndJustMissed) {
  const RuleCase cases[] = {
      {"1-2s beyond +2", OneLevel({0, 2.01}), "1-2s", true},
      {"1-2s at +2", OneLevel({0, 2.0}), "1-2s", false},
      {"1-3s beyond -3", OneLevel({0, -3.01}), "1-3s", true},
      {"1-3s at 3", OneLevel({0, 3.0}), "1-3s", false},
      {"2-2s across runs, one level", OneLevel({0, 2.1, 2.2}), "2-2s", true},
      {"2-2s across runs, other sides", OneLevel({0, -2.1, 2.2}), "2-2s", false},
      {"2-2s across runs, previous within", OneLevel({2.1, 1.9, 2.2}), "2-2s", false},
      {"2-2s within a run, two levels", TwoLevels({{0, 0}, {2.3, 2.1}}), "2-2s", true},
      {"2-2s within a run, one level short", TwoLevels({{0, 0}, {2.3, 1.99}}), "2-2s", false},
      {"R-4s within a run", TwoLevels({{0, 0}, {2.1, -2.1}}), "R-4s", true},
      {"R-4s range 4.2 but one end inside", TwoLevels({{0, 0}, {2.9, -1.3}}), "R-4s", false},
      {"R-4s never across runs", TwoLevels({{2.5, 0}, {0, -2.5}}), "R-4s", false},
      {"4-1s one level", OneLevel({0, 1.1, 1.2, 1.5, 1.1}), "4-1s", true},
      {"4-1s one level, three only", OneLevel({0, 0.9, 1.2, 1.5, 1.1}), "4-1s", false},
      {"4-1s across two levels", TwoLevels({{0, 0}, {-1.1, -1.4}, {-1.2, -1.05}}), "4-1s", true},
      {"4-1s across levels, one inside", TwoLevels({{0, 0}, {-1.1, -0.9}, {-1.2, -1.05}}), "4-1s", false},
      {"10-x one level", OneLevel({-1, 0.1, 0.2, 0.3, 0.1, 0.5, 0.2, 0.9, 0.1, 0.3, 0.4}), "10-x", true},
      {"10-x nine only", OneLevel({-1, -0.1, 0.2, 0.3, 0.1, 0.5, 0.2, 0.9, 0.1, 0.3, 0.4}), "10-x", false},
      {"10-x on the mean breaks the run", OneLevel({0.1, 0.2, 0.3, 0.1, 0, 0.5, 0.2, 0.9, 0.1, 0.3, 0.4}), "10-x", false},
      {"10-x across two levels", TwoLevels({{0.1, 0.2}, {0.3, 0.1}, {0.4, 0.5}, {0.2, 0.9}, {0.1, 0.3}}), "10-x", true},
  };
  // Streaming `what` names the failing case, since the loop itself runs as a single test.
  for (const RuleCase& c : cases) EXPECT_EQ(Broken(c.points, c.rule), c.broken) << c.what;
}

TEST(WestgardRules, RulesAreNotGatedByAWarningAndRejectionsComeFirst) {
  // 4-1s is broken at the last point although no point of the run passed 2 SD.
  const auto points = OneLevel({1.5, 1.5, 1.5, 1.5});
  // At 1.5 every point stays within 2 SD, so the marks hold exactly "4-1s" and no 1-2s.
  EXPECT_EQ(WestgardMarks(JudgeWestgard(points), 3), "4-1s");
  // A point beyond 3 SD is a rejection listed before its warning.
  const auto violations = JudgeWestgard(OneLevel({3.5}));
  // At 3.5 the point breaks both limits. The rejection's name comes first in the marks.
  EXPECT_EQ(WestgardMarks(violations, 0), "1-3s, 1-2s");
  EXPECT_EQ(violations.front().severity, WestgardSeverity::Rejection);
  EXPECT_EQ(violations.back().severity, WestgardSeverity::Warning);
}

}  // namespace
}  // namespace tubalyx
