/*
 * Builds the named criteria sets as copies of the default RunCriteria, each differing only in id,
 * name, the upper recovery limit or the item. ChosenCriteria picks the site's set by id.
 * CriteriaForItem then sends lipopolysaccharide and glucan runs to their fixed set unless the
 * chosen set applies to any item.
 */
#include "product/RunCriteria.h"

namespace tubalyx {

namespace {

// The harmonised set is just the default-constructed RunCriteria.
RunCriteria Harmonised() { return RunCriteria{}; }

RunCriteria StricterRecovery() {
  RunCriteria set = Harmonised();
  set.id = kOlderTextSetId;
  set.name = QStringLiteral("协调标准加严回收率（50–150 %）");
  // Only the upper recovery limit changes, from 200 to 150. The lower limit stays at 50.
  set.recoveryHigh = 150;
  return set;
}

// Lipopolysaccharide and glucan standards are fitted by a parabola; the same |r| limit is
// taken of the log-log points' correlation with that parabola, over every standard tube.
RunCriteria ParabolaSet(ProductItem item, const QString& id, const QString& name) {
  RunCriteria set = Harmonised();
  set.id = id;
  set.name = name;
  set.item = item;
  return set;
}

}  // namespace

RunCriteria DefaultLaboratoryCriteria() {
  RunCriteria set = Harmonised();
  set.id = kLaboratorySetId;
  set.name = QStringLiteral("实验室标准");
  // Clearing the item makes this set apply to runs of every item in CriteriaForItem.
  set.item = std::nullopt;
  return set;
}

std::vector<RunCriteria> DefaultCriteriaSets() { return {Harmonised(), StricterRecovery(), DefaultLaboratoryCriteria()}; }

std::vector<RunCriteria> FixedCriteriaSets() {
  return {Harmonised(), StricterRecovery(),
          ParabolaSet(ProductItem::Lipopolysaccharide, kLipopolysaccharideSetId, QStringLiteral("脂多糖试验标准（抛物线）")),
          ParabolaSet(ProductItem::Glucan, kGlucanSetId, QStringLiteral("葡聚糖试验标准（抛物线）"))};
}

RunCriteria ChosenCriteria(const std::vector<RunCriteria>& sets, const QString& id) {
  for (const RunCriteria& set : sets)
    if (set.id == id) return set;
  // An unknown id gives the first set. An empty list gives a default-constructed, harmonised set.
  return sets.empty() ? RunCriteria{} : sets.front();
}

RunCriteria CriteriaForItem(const RunCriteria& chosen, ProductItem item) {
  // A set with no item, or made for this item, is kept as chosen.
  if (!chosen.item || *chosen.item == item) return chosen;
  // The harmonised set comes first among the fixed sets, so an endotoxin run with a glucan set
  // chosen is judged by the harmonised set.
  for (const RunCriteria& set : FixedCriteriaSets())
    if (set.item == item) return set;
  return chosen;
}

}  // namespace tubalyx
