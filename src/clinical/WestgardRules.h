#pragma once
// The Westgard multirules over a laboratory's quality-control results. Every rule is judged on
// every point (none waits for a 1-2s warning first), in the order the points were measured; a
// point is a control result of one level in one run, expressed as its z-score against the
// level's target and SD. Rules that look across levels use the points of all levels in
// measuring order, so with two levels per run "two consecutive" spans both levels of one run.
#include <QString>
#include <QStringList>
#include <vector>

namespace tubalyx {

struct QcPoint {
  int run = 0;    // points of one run share it; runs increase with time
  int level = 0;  // control level (0, 1, …)
  double z = 0;   // (value − target) / SD
};

enum class WestgardSeverity { Warning, Rejection };

struct WestgardRule {
  QString name;  // "1-2s", "1-3s", "2-2s", "R-4s", "4-1s", "10-x"
  WestgardSeverity severity;
  QString meaning;  // one line, printed under the chart
};

// The rules in the order they are listed under a chart.
const std::vector<WestgardRule>& WestgardRuleTable();

struct WestgardViolation {
  int point = 0;  // index into the points given
  QString rule;
  WestgardSeverity severity = WestgardSeverity::Warning;
};

// Every rule broken at every point, point by point in the given order.
std::vector<WestgardViolation> JudgeWestgard(const std::vector<QcPoint>& points);

// The rule names broken at one point ("1-3s, R-4s"), rejections first; empty when none.
QString WestgardMarks(const std::vector<WestgardViolation>& violations, int point);

}  // namespace tubalyx
