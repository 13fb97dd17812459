#pragma once
// The Westgard rules applied to a month's chart: each day's control result is one run of one
// level, its z-score taken against the chart's target and SD. What the chart marks at a point
// and lists under itself (and beside the screen picture) comes from here.
#include <QStringList>
#include <vector>

#include "clinical/QualityControl.h"
#include "clinical/WestgardRules.h"

namespace tubalyx {

struct QcDayMark {
  int day = 0;        // 1..31
  QString rules;      // "1-3s, 1-2s"
  bool rejection = false;
};

std::vector<QcDayMark> QcChartMarks(const QcChartData& chart);

// One line per broken rule and day ("12日  1-3s  一个质控结果超出均值±3SD"), in day order;
// "未违反质控规则" when none.
QStringList QcRuleLines(const QcChartData& chart);

}  // namespace tubalyx
