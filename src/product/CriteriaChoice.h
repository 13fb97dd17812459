#pragma once
// The criteria set in force for this site: the sets of the criteria file and the set named
// in the site settings (line 9, read and written with the other site settings).
#include <QString>
#include <vector>

#include "product/RunCriteria.h"

namespace tubalyx {

class DataPaths;

struct CriteriaChoice {
  std::vector<RunCriteria> sets;
  QString chosenId;
  QString problem;  // a damaged criteria file: told once to the user, the defaults are used

  RunCriteria chosen() const { return ChosenCriteria(sets, chosenId); }
};

// `chosenId` as the site settings name it; an unknown or empty id chooses the default set.
CriteriaChoice LoadCriteriaChoice(const DataPaths& paths, const QString& chosenId);

}  // namespace tubalyx
