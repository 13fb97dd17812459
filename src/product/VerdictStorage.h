#pragma once
// The verdicts of a run in the form the results database keeps them.
#include "db/RunVerdictTable.h"
#include "product/JudgeRun.h"

namespace tubalyx {

inline const QString kOverallCriterion = QStringLiteral("总体结论");

// The overall verdict first, then each criterion in the order judged.
StoredRunVerdicts VerdictsForStorage(const RunVerdicts& verdicts);

}  // namespace tubalyx
