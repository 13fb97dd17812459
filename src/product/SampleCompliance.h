#pragma once
// Whether each sample of a run keeps to the endotoxin limit the laboratory gave for it: the
// sample's result (referred to the undiluted sample, as the analysis reports it) against the
// limit in the same unit. A "<" result keeps to the limit when its bound is at or below the
// limit; with a bound above the limit the run cannot tell (the sample was diluted too far). A
// ">" result whose bound reaches the limit does not keep to it; with a bound below the limit
// the run cannot tell (the sample must be tested again at a greater dilution).
#include <QString>
#include <vector>

#include "product/AnalysisGrid.h"
#include "product/JudgeRun.h"
#include "product/RunCriteria.h"
#include "product/SampleLimit.h"

namespace tubalyx {

struct LimitedSample {
  QString name, lot;  // trimmed
};

// The samples a limit can be given for: the name and lot of every unspiked sample group that
// is not excluded, once each, in grid order.
std::vector<LimitedSample> SamplesForLimits(const AnalysisGridRows& grid);

// The verdict of one sample group (its leading row) against its limit.
CriterionVerdict JudgeCompliance(const GridRow& sample, const SampleLimit& limit);
// One verdict per unspiked sample group with a limit, in grid order; samples without a limit
// get none.
void JudgeCompliances(const AnalysisGridRows& grid, const SampleLimits& limits, std::vector<CriterionVerdict>& out);

// The endotoxin limit a sample's maximum valid dilution is worked out with: its own limit, else
// the criteria set's (0: none).
double EndotoxinLimitOf(const RunCriteria& criteria, const GridRow& sample);

}  // namespace tubalyx
