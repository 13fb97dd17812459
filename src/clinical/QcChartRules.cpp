/*
 * Turns one or more level charts into a single run sequence of z-scores, hands it to the Westgard
 * judge, and maps each violation back to a day and level. PointsOf builds the sequence with a
 * parallel day/level index, QcLevelMarks joins the judgement to that index, and the line builders
 * format the marks for the text under the chart.
 */
#include "clinical/QcChartRules.h"

namespace tubalyx {

namespace {

struct LevelDay {
  int level = 0;
  int day = 0;
};

// points and where run in step: entry i of where names the level and day that produced point i,
// the index by which violations are reported.
struct JudgedPoints {
  std::vector<QcPoint> points;
  std::vector<LevelDay> where;
};

// Day by day, level by level within a day: the measuring order the rules expect.
JudgedPoints PointsOf(const std::vector<QcLevelChart>& levels) {
  JudgedPoints result;
  for (int day = 1; day <= 31; ++day) {
    for (size_t level = 0; level < levels.size(); ++level) {
      const QcChartData& chart = levels[level].chart;
      // A level whose SD is not positive (zero, negative or NaN) gives no z-scores and takes no
      // part in the judgement.
      if (!(chart.sd > 0)) continue;
      const double value = chart.daily[day - 1];
      // No control that day, or one left out by a user: an excluded run neither breaks a rule
      // nor completes one, as if it had not been run.
      if (value == 0 || chart.excluded[day - 1]) continue;
      // Example: target 0.25, SD 0.05 and a value of 0.40 give z = 3.
      result.points.push_back({day, static_cast<int>(level), (value - chart.target) / chart.sd});
      result.where.push_back({static_cast<int>(level), day});
    }
  }
  return result;
}

QString MeaningOf(const QString& rule) {
  for (const WestgardRule& r : WestgardRuleTable())
    if (r.name == rule) return r.meaning;
  return {};
}

QStringList LinesOf(const std::vector<QcDayMark>& marks, const std::vector<QcLevelChart>& levels) {
  QStringList lines;
  for (const QcDayMark& mark : marks) {
    // The level's name follows the day only when several levels were judged, so single-chart lines
    // read "12日  1-3s  …".
    const QString day = levels.size() > 1 ? QStringLiteral("%1日 %2").arg(mark.day).arg(levels[mark.level].level)
                                          : QStringLiteral("%1日").arg(mark.day);
    // Each rule in a mark's comma-joined list gets its own line; a name absent from the rule table
    // gets an empty meaning.
    for (const QString& rule : mark.rules.split(", ")) lines << QStringLiteral("%1  %2  %3").arg(day, rule, MeaningOf(rule));
  }
  if (lines.isEmpty()) lines << QStringLiteral("未违反质控规则");
  return lines;
}

}  // namespace

std::vector<QcDayMark> QcLevelMarks(const std::vector<QcLevelChart>& levels) {
  const JudgedPoints judged = PointsOf(levels);
  const auto violations = JudgeWestgard(judged.points);
  std::vector<QcDayMark> marks;
  for (size_t i = 0; i < judged.where.size(); ++i) {
    const QString rules = WestgardMarks(violations, static_cast<int>(i));
    if (rules.isEmpty()) continue;
    bool rejection = false;
    for (const WestgardViolation& v : violations)
      rejection = rejection || (v.point == static_cast<int>(i) && v.severity == WestgardSeverity::Rejection);
    marks.push_back({judged.where[i].day, rules, rejection, judged.where[i].level});
  }
  return marks;
}

std::vector<QcDayMark> QcChartMarks(const QcChartData& chart) { return QcLevelMarks({{QString(), chart}}); }

QStringList QcRuleLines(const QcChartData& chart) {
  const std::vector<QcLevelChart> one{{QString(), chart}};
  return LinesOf(QcLevelMarks(one), one);
}

QStringList QcLevelRuleLines(const std::vector<QcLevelChart>& levels) { return LinesOf(QcLevelMarks(levels), levels); }

QStringList QcNoteLines(const QcChartData& chart) {
  QStringList lines;
  for (int day = 1; day <= 31; ++day) {
    // Days with no value are skipped even when excluded or commented, as are plotted days with
    // neither an exclusion nor a comment.
    if (chart.daily[day - 1] == 0 || (!chart.excluded[day - 1] && chart.comments[day - 1].isEmpty())) continue;
    QString line = QStringLiteral("%1日").arg(day);
    if (chart.excluded[day - 1]) line += QStringLiteral("  已排除");
    if (!chart.comments[day - 1].isEmpty()) line += "  " + chart.comments[day - 1];
    lines << line;
  }
  return lines;
}

}  // namespace tubalyx
