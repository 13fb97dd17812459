#include "clinical/QcChartRules.h"

namespace tubalyx {

namespace {

struct DayPoints {
  std::vector<QcPoint> points;
  std::vector<int> days;
};

DayPoints PointsOf(const QcChartData& chart) {
  DayPoints result;
  if (!(chart.sd > 0)) return result;
  for (int day = 1; day <= 31; ++day) {
    const double value = chart.daily[day - 1];
    if (value == 0) continue;  // no control that day
    result.points.push_back({day, 0, (value - chart.target) / chart.sd});
    result.days.push_back(day);
  }
  return result;
}

QString MeaningOf(const QString& rule) {
  for (const WestgardRule& r : WestgardRuleTable())
    if (r.name == rule) return r.meaning;
  return {};
}

}  // namespace

std::vector<QcDayMark> QcChartMarks(const QcChartData& chart) {
  const DayPoints points = PointsOf(chart);
  const auto violations = JudgeWestgard(points.points);
  std::vector<QcDayMark> marks;
  for (size_t i = 0; i < points.days.size(); ++i) {
    const QString rules = WestgardMarks(violations, static_cast<int>(i));
    if (rules.isEmpty()) continue;
    bool rejection = false;
    for (const WestgardViolation& v : violations)
      rejection = rejection || (v.point == static_cast<int>(i) && v.severity == WestgardSeverity::Rejection);
    marks.push_back({points.days[i], rules, rejection});
  }
  return marks;
}

QStringList QcRuleLines(const QcChartData& chart) {
  QStringList lines;
  for (const QcDayMark& mark : QcChartMarks(chart))
    for (const QString& rule : mark.rules.split(", "))
      lines << QStringLiteral("%1日  %2  %3").arg(mark.day).arg(rule, MeaningOf(rule));
  if (lines.isEmpty()) lines << QStringLiteral("未违反质控规则");
  return lines;
}

}  // namespace tubalyx
