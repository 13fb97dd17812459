#include "clinical/WestgardRules.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tubalyx {

namespace {

using Points = std::vector<QcPoint>;
using Indices = std::vector<int>;

// −1, 0 or +1: the side of `limit` SD the point lies beyond (0 when within).
int Beyond(const QcPoint& point, double limit) {
  if (point.z > limit) return 1;
  if (point.z < -limit) return -1;
  return 0;
}

// The last `count` points up to and including `at` among `order` (indices in measuring order);
// empty when fewer have been measured.
Indices LastOf(const Indices& order, int at, int count) {
  const auto end = std::find(order.begin(), order.end(), at);
  if (end == order.end() || end - order.begin() + 1 < count) return {};
  return Indices(end + 1 - count, end + 1);
}

// True when all `count` last points beyond `limit` lie on the same side.
bool SameSideRun(const Points& points, const Indices& order, int at, int count, double limit) {
  const Indices last = LastOf(order, at, count);
  if (last.empty()) return false;
  const int side = Beyond(points[last.front()], limit);
  if (side == 0) return false;
  return std::all_of(last.begin(), last.end(), [&](int i) { return Beyond(points[i], limit) == side; });
}

Indices AllInOrder(const Points& points) {
  Indices order(points.size());
  for (size_t i = 0; i < points.size(); ++i) order[i] = static_cast<int>(i);
  return order;
}

Indices OfLevel(const Points& points, int level) {
  Indices order;
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].level == level) order.push_back(static_cast<int>(i));
  return order;
}

Indices OfRun(const Points& points, int run) {
  Indices order;
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].run == run) order.push_back(static_cast<int>(i));
  return order;
}

// A rule of `count` consecutive points beyond `limit` on one side, looked for within the
// point's own level across runs, and across all levels in measuring order.
bool ConsecutiveRule(const Points& points, int at, int count, double limit) {
  return SameSideRun(points, OfLevel(points, points[at].level), at, count, limit) ||
         SameSideRun(points, AllInOrder(points), at, count, limit);
}

// 2-2s: within the run, another level beyond the same 2 SD limit; across runs, the level's
// previous point beyond it.
bool TwoTwoS(const Points& points, int at) {
  const int side = Beyond(points[at], 2);
  if (side == 0) return false;
  for (int other : OfRun(points, points[at].run))
    if (other != at && points[other].level != points[at].level && Beyond(points[other], 2) == side) return true;
  return SameSideRun(points, OfLevel(points, points[at].level), at, 2, 2);
}

// R-4s, within one run only: this point beyond one 2 SD limit and another level's point of the
// same run beyond the other (so the run's range exceeds 4 SD with both ends outside ±2 SD).
bool RangeFourS(const Points& points, int at) {
  const int side = Beyond(points[at], 2);
  if (side == 0) return false;
  const Indices run = OfRun(points, points[at].run);
  return std::any_of(run.begin(), run.end(), [&](int other) {
    return points[other].level != points[at].level && Beyond(points[other], 2) == -side;
  });
}

struct RuleCheck {
  const char* name;
  std::function<bool(const Points&, int)> broken;
};

const std::vector<RuleCheck>& Checks() {
  static const std::vector<RuleCheck> checks = {
      {"1-3s", [](const Points& p, int at) { return Beyond(p[at], 3) != 0; }},
      {"2-2s", TwoTwoS},
      {"R-4s", RangeFourS},
      {"4-1s", [](const Points& p, int at) { return ConsecutiveRule(p, at, 4, 1); }},
      {"10-x", [](const Points& p, int at) { return ConsecutiveRule(p, at, 10, 0); }},
      {"1-2s", [](const Points& p, int at) { return Beyond(p[at], 2) != 0; }},
  };
  return checks;
}

WestgardSeverity SeverityOf(const QString& name) {
  for (const WestgardRule& rule : WestgardRuleTable())
    if (rule.name == name) return rule.severity;
  return WestgardSeverity::Warning;
}

}  // namespace

const std::vector<WestgardRule>& WestgardRuleTable() {
  static const std::vector<WestgardRule> table = {
      {"1-3s", WestgardSeverity::Rejection, "一个质控结果超出均值±3SD"},
      {"2-2s", WestgardSeverity::Rejection, "同一批内两个水平、或同一水平连续两批，超出同侧2SD"},
      {"R-4s", WestgardSeverity::Rejection, "同一批内一个水平超出+2SD、另一水平超出-2SD"},
      {"4-1s", WestgardSeverity::Rejection, "连续四个结果超出同侧1SD（同一水平或跨水平）"},
      {"10-x", WestgardSeverity::Rejection, "连续十个结果落在均值同侧（同一水平或跨水平）"},
      {"1-2s", WestgardSeverity::Warning, "一个质控结果超出均值±2SD（警告）"},
  };
  return table;
}

std::vector<WestgardViolation> JudgeWestgard(const std::vector<QcPoint>& points) {
  std::vector<WestgardViolation> violations;
  for (int at = 0; at < static_cast<int>(points.size()); ++at) {
    if (!std::isfinite(points[at].z)) continue;
    for (const RuleCheck& check : Checks())
      if (check.broken(points, at)) violations.push_back({at, check.name, SeverityOf(check.name)});
  }
  return violations;
}

QString WestgardMarks(const std::vector<WestgardViolation>& violations, int point) {
  QStringList names;
  for (const WestgardViolation& v : violations)
    if (v.point == point) names << v.rule;
  return names.join(", ");
}

}  // namespace tubalyx
