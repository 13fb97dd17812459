/*
 * Returns the replicate CV limit of the chosen criteria set, or, given an item, of the criteria
 * that judge that item.
 */
#include "product/SplitLimit.h"

#include "product/CriteriaChoice.h"

namespace tubalyx {

double ReplicateSplitLimit(const DataPaths& paths, const QString& chosenSetId, std::optional<ProductItem> item) {
  const RunCriteria chosen = LoadCriteriaChoice(paths, chosenSetId).chosen();
  return item ? CriteriaForItem(chosen, *item).maxCvPercent : chosen.maxCvPercent;
}

}  // namespace tubalyx
