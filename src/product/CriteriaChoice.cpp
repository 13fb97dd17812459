#include "product/CriteriaChoice.h"

#include "base/DataPaths.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "product/CriteriaFile.h"

namespace tubalyx {

CriteriaChoice LoadCriteriaChoice(const DataPaths& paths) {
  CriteriaLoad load = LoadCriteriaSets(CriteriaFilePath(paths));
  SiteSettings settings;
  ReadSiteSettings(settings, paths.settingsFile());
  CriteriaChoice choice{std::move(load.sets), settings.criteriaSetId().trimmed(), std::move(load.problem)};
  choice.chosenId = choice.chosen().id;  // an unknown name falls back to the default set
  return choice;
}

bool ChooseCriteriaSet(SiteSettings& settings, const QString& settingsPath, const QString& id, QString* error) {
  SiteSettings changed = settings;
  changed.criteriaSetId() = id;
  if (!WriteSiteSettings(changed, settingsPath, error)) return false;
  settings = changed;
  return true;
}

}  // namespace tubalyx
