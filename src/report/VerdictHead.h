#pragma once
// The run's overall validity verdict and the criteria set it was judged by, as the heads of the
// printed documents and the analysis window's status line carry them.
#include <QString>

#include "product/JudgeRun.h"

namespace tubalyx {

struct VerdictHead {
  QString verdict;   // "不符合（4 项不符合）"; empty: no run judged, nothing printed
  QString criteria;  // the criteria set's name
};

VerdictHead VerdictHeadOf(const RunVerdicts& verdicts);
// "有效性结论：不符合（4 项不符合）" and "判定标准：药典协调标准".
QString VerdictHeadText(const VerdictHead& head);
QString CriteriaHeadText(const VerdictHead& head);

}  // namespace tubalyx
