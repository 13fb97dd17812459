#include "product/CriteriaChoice.h"

#include "product/CriteriaFile.h"

namespace tubalyx {

CriteriaChoice LoadCriteriaChoice(const DataPaths& paths, const QString& chosenId) {
  CriteriaLoad load = LoadCriteriaSets(CriteriaFilePath(paths));
  CriteriaChoice choice{std::move(load.sets), chosenId.trimmed(), std::move(load.problem)};
  choice.chosenId = choice.chosen().id;
  return choice;
}

}  // namespace tubalyx
