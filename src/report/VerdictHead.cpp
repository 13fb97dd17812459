/*
 * Builds a run's verdict head, with the overall verdict text and its reason in full-width
 * brackets, and captions its two lines for printing.
 */
#include "report/VerdictHead.h"

namespace tubalyx {

VerdictHead VerdictHeadOf(const RunVerdicts& verdicts) {
  return {VerdictText(verdicts.overall) + "（" + verdicts.overallReason + "）", verdicts.criteriaName};
}

QString VerdictHeadText(const VerdictHead& head) { return "有效性结论：" + head.verdict; }

QString CriteriaHeadText(const VerdictHead& head) { return "判定标准：" + head.criteria; }

}  // namespace tubalyx
