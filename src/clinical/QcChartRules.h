#pragma once
// The Westgard rules applied to a month's chart: each day's control result is one run of one
// level, its z-score taken against the chart's target and SD. Where two levels are run, each
// day is one run holding both levels, so the rules that look across levels see them together.
// Excluded days are not judged. What the charts mark at a point and list under themselves (and
// beside the screen picture) comes from here.
#include <QStringList>
#include <vector>

#include "clinical/QualityControl.h"
#include "clinical/WestgardRules.h"

namespace tubalyx {

struct QcDayMark {
  int day = 0;        // 1..31
  QString rules;      // "1-3s, 1-2s"
  bool rejection = false;
  int level = 0;      // index into the levels judged together
};

std::vector<QcDayMark> QcChartMarks(const QcChartData& chart);
std::vector<QcDayMark> QcLevelMarks(const std::vector<QcLevelChart>& levels);

// One line per broken rule and day ("12日  1-3s  一个质控结果超出均值±3SD"), in day order;
// "未违反质控规则" when none. With several levels each line names its level after the day.
QStringList QcRuleLines(const QcChartData& chart);
QStringList QcLevelRuleLines(const std::vector<QcLevelChart>& levels);

// One line per day a user excluded or commented on ("12日  已排除  复溶错误"), in day order.
QStringList QcNoteLines(const QcChartData& chart);

}  // namespace tubalyx
