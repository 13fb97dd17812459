#include "product/RunCriteria.h"

namespace tubalyx {

std::vector<RunCriteria> DefaultCriteriaSets() {
  RunCriteria harmonised;
  RunCriteria older = harmonised;
  older.id = kOlderTextSetId;
  older.name = QStringLiteral("药典旧版标准");
  older.recoveryHigh = 150;
  RunCriteria laboratory = harmonised;
  laboratory.id = kLaboratorySetId;
  laboratory.name = QStringLiteral("实验室标准");
  return {harmonised, older, laboratory};
}

RunCriteria ChosenCriteria(const std::vector<RunCriteria>& sets, const QString& id) {
  for (const RunCriteria& set : sets)
    if (set.id == id) return set;
  return sets.empty() ? RunCriteria{} : sets.front();
}

}  // namespace tubalyx
