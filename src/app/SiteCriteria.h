#pragma once
// The criteria set this site judges its product runs by, and an administrator's two changes to
// it: putting another set in force (a line of the site settings) and changing the laboratory's
// own limits (the criteria file). Both change verdicts, so both ask a reason first (no reason,
// no change) and are recorded in the audit trail with the file they change. The verdict panel
// only binds its controls to this object.
#include <QString>
#include <QStringList>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "product/CriteriaChoice.h"

namespace tubalyx {

class Database;
class Prompter;
struct SiteSettings;

class SiteCriteria {
 public:
  // The sets of the criteria file and the set the site settings file names.
  SiteCriteria(const DataPaths& paths, Prompter& prompter, const Clock& clock = SystemClock::instance());

  const CriteriaChoice& choice() const { return choice_; }
  // Why the criteria file could not be used, the first time it is asked; empty afterwards.
  QString takeProblem();

  // An administrator may change: the program's site settings (kept in step with the file), the
  // results database that records each change, and the administrator's name. With a null
  // `settings` or `db` nothing may change.
  void allowChanges(SiteSettings* settings, Database* db, const QString& administrator);
  bool mayChange() const { return settings_ && db_; }
  // The laboratory's limits are edited while its set is in force.
  bool mayEditLaboratory() const { return mayChange() && choice_.chosenId == kLaboratorySetId; }

  // Puts the set with `id` in force. False (the set in force unchanged) when changes are not
  // allowed, the reason is not given, or the settings could not be saved (told to the user).
  bool choose(const QString& id);
  // The editor's texts, in the order of LaboratoryFieldCaptions(), become the laboratory's
  // limits. False when a text is no number or out of range, the reason is not given, or the
  // file could not be saved (told to the user); nothing changes then.
  bool saveLaboratory(const QStringList& typed);

 private:
  QString askReason(const QString& change) const;

  DataPaths paths_;
  Prompter& prompter_;
  const Clock& clock_;
  CriteriaChoice choice_;
  bool problemTaken_ = false;
  SiteSettings* settings_ = nullptr;
  Database* db_ = nullptr;
  QString administrator_;
};

}  // namespace tubalyx
