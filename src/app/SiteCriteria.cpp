/*
 * Keeps the criteria choice loaded from the criteria file and the set id named in the site
 * settings, and applies an administrator's two kinds of change to it. allowChanges must first give
 * a non-null settings and database. Each change asks a reason, stores through the database, and
 * only then updates memory. A cancelled reason or a failed save leaves choice_ and the settings
 * untouched.
 */
#include "app/SiteCriteria.h"

#include "base/ChangeReasons.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsChange.h"
#include "clinical/SiteSettingsFile.h"
#include "db/AuditTrail.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/CriteriaFile.h"

namespace tubalyx {

namespace {

// The set named in the site settings file.
QString ChosenSetId(const DataPaths& paths) {
  SiteSettings settings;
  ReadSiteSettings(settings, paths.settingsFile());
  return settings.criteriaSetId();
}

}  // namespace

SiteCriteria::SiteCriteria(const DataPaths& paths, Prompter& prompter, const Clock& clock)
    : paths_(paths), prompter_(prompter), clock_(clock), choice_(LoadCriteriaChoice(paths_, ChosenSetId(paths_))) {}

QString SiteCriteria::takeProblem() {
  // Only the first call returns the problem; later calls return an empty text.
  if (problemTaken_) return {};
  problemTaken_ = true;
  return choice_.problem;
}

void SiteCriteria::allowChanges(SiteSettings* settings, Database* db, const QString& administrator) {
  settings_ = settings;
  db_ = db;
  administrator_ = administrator;
}

// The reason given for `change`; a null text when the user cancels.
QString SiteCriteria::askReason(const QString& change) const {
  ChangeReasons reasons(paths_.changeReasonsFile());
  return prompter_.askReason(change, reasons).value_or(QString());
}

bool SiteCriteria::choose(const QString& id) {
  if (!mayChange()) return false;
  const QString before = choice_.chosen().name;
  const QString after = ChosenCriteria(choice_.sets, id).name;
  SiteSettings changed = *settings_;
  changed.criteriaSetId() = id;
  // When neither the lines nor the set in force change, it returns true without asking a reason or
  // writing anything.
  if (changed.lines == settings_->lines && id == choice_.chosenId) return true;
  const QString change = "选择判定标准：" + before + " → " + after;
  AuditActor actor{administrator_, {}, clock_.now()};
  // The reason is asked only when SiteSettingsNeedReason requires one; otherwise the audit row
  // carries an empty reason.
  if (SiteSettingsNeedReason(*settings_, changed)) {
    // A null reason means cancel; an empty but non-null reason is let through here.
    actor.reason = askReason(change);
    if (actor.reason.isNull()) return false;
  }
  QString error;
  if (!ChangeSiteSettings(*db_, actor, *settings_, changed, paths_.settingsFile(), &error)) {
    AppendErrorLine("VerdictPanel: " + error);
    prompter_.error("判定标准无法保存：" + error);
    return false;
  }
  *settings_ = changed;
  // The operation log gets an entry only when the set in force changed, not for an unchanged id.
  if (id != choice_.chosenId) AddLogEntry(administrator_, change);
  // The stored id is the one ChosenCriteria returns for `id`.
  choice_.chosenId = ChosenCriteria(choice_.sets, id).id;
  return true;
}

bool SiteCriteria::saveLaboratory(const QStringList& typed) {
  if (!mayChange()) return false;
  const RunCriteria before = ChosenCriteria(choice_.sets, kLaboratorySetId);
  QString problem;
  const std::optional<RunCriteria> lab = ReadLaboratoryFields(before, typed, &problem);
  if (!lab) {
    prompter_.error(problem);
    return false;
  }
  if (problem = LaboratoryCriteriaProblem(*lab); !problem.isEmpty()) {
    prompter_.error("实验室标准无法保存：" + problem);
    return false;
  }
  const QString change = LaboratoryChangeText(before, *lab);
  // Returns before any reason is asked when nothing differs from the limits in force.
  if (change.isEmpty()) return true;  // nothing typed differs from the limits in force
  const AuditActor actor{administrator_, askReason(change), clock_.now()};
  if (actor.reason.isNull()) return false;
  if (!ChangeLaboratoryCriteria(*db_, actor, CriteriaFilePath(paths_), *lab, &problem)) {
    prompter_.error("实验室标准无法保存：" + problem);
    return false;
  }
  // Reloaded from the file, so the logged text below compares the old limits with what the file
  // now holds.
  choice_ = LoadCriteriaChoice(paths_, choice_.chosenId);
  if (const QString logged = LaboratoryChangeText(before, ChosenCriteria(choice_.sets, kLaboratorySetId));
      !logged.isEmpty())
    AddLogEntry(administrator_, logged);
  return true;
}

}  // namespace tubalyx
