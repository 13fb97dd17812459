#include "product/VerdictStorage.h"

namespace tubalyx {

StoredRunVerdicts VerdictsForStorage(const RunVerdicts& verdicts) {
  StoredRunVerdicts stored;
  stored.criteriaSet = verdicts.criteriaName;
  stored.rows << StoredVerdict{kOverallCriterion, {}, {}, VerdictText(verdicts.overall), verdicts.overallReason};
  for (const CriterionVerdict& v : verdicts.items)
    stored.rows << StoredVerdict{v.criterion, v.measured, v.limit, VerdictText(v.verdict), v.reason};
  return stored;
}

}  // namespace tubalyx
