#pragma once
// Comments on a quality-control result and its exclusion from the chart's statistics, as a user
// makes them: asked why (a cancel changes nothing), stored with their audit rows in one
// transaction, then written to the operation log.
#include <QString>

#include "base/ChangeReasons.h"
#include "clinical/QualityControl.h"

namespace tubalyx {

class Clock;
class Database;
class Prompter;

class QcPointEditor {
 public:
  QcPointEditor(Database& db, Prompter& prompter, QString reasonsFile, const Clock& clock, QString user);

  // Excludes the result from the statistics, or counts it again; false when cancelled.
  bool setExcluded(const QcDayPoint& point, bool excluded);
  // Asks for the comment (the current one offered for change) and stores it; an empty comment
  // removes it. False when cancelled, refused or unchanged.
  bool editComment(const QcDayPoint& point);

 private:
  bool store(const QcDayPoint& point, const QcPointNote& note, const QString& change);

  Database& db_;
  Prompter& prompter_;
  ChangeReasons reasons_;
  const Clock& clock_;
  QString user_;
};

// How the audit trail and the log name a result on the chart: "质控阳性+ 2017-05-03_09:00 批号Q7 (Clini_ID 12)".
QString QcPointKey(const QcDayPoint& point);

}  // namespace tubalyx
