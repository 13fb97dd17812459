#pragma once
// The criteria set in force for this site: the sets of the criteria file and the set named
// in the site settings. Choosing another set rewrites the site settings.
#include <QString>
#include <vector>

#include "product/RunCriteria.h"

namespace tubalyx {

class DataPaths;
struct SiteSettings;

struct CriteriaChoice {
  std::vector<RunCriteria> sets;
  QString chosenId;
  QString problem;  // a damaged criteria file: told once to the user, the defaults are used

  RunCriteria chosen() const { return ChosenCriteria(sets, chosenId); }
};

CriteriaChoice LoadCriteriaChoice(const DataPaths& paths);
// Names `id` in the program's site settings and rewrites their file, so a later write of the
// settings keeps the choice. False with *error (and the settings unchanged) on failure.
bool ChooseCriteriaSet(SiteSettings& settings, const QString& settingsPath, const QString& id,
                       QString* error = nullptr);

}  // namespace tubalyx
