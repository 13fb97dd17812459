/*
 * Keeps the early warnings of a run in RunWarnings. The table is made once, each warning is
 * appended as its own row under the run's mode and test time, and the list is read back for one
 * mode and time in the order the rows were added.
 */
#include "db/RunWarningTable.h"

namespace tubalyx {

bool CreateRunWarningTable(Database& db) {
  // An existing table is left untouched; false tells the caller that nothing was created.
  if (db.hasTable("RunWarnings")) return false;
  db.exec(
      "CREATE TABLE RunWarnings (Warning_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
      " Mode TEXT NOT NULL DEFAULT '', AssayDate TEXT NOT NULL DEFAULT '', Kind TEXT NOT NULL DEFAULT '',"
      " Tubes TEXT NOT NULL DEFAULT '', AtSeconds INTEGER NOT NULL DEFAULT 0, WarningText TEXT NOT NULL DEFAULT '')");
  db.exec("CREATE INDEX RunWarnings_AssayDate ON RunWarnings (AssayDate)");
  return true;
}

void AppendRunWarning(Database& db, const QString& mode, const QString& assayDate, const StoredRunWarning& warning) {
  db.run("INSERT INTO RunWarnings (Mode, AssayDate, Kind, Tubes, AtSeconds, WarningText) VALUES (?1,?2,?3,?4,?5,?6)",
         {mode, assayDate, warning.kind, warning.tubes, warning.atSeconds, warning.text});
}

QList<StoredRunWarning> StoredRunWarnings(Database& db, const QString& mode, const QString& assayDate) {
  // Warning_ID is AUTOINCREMENT, so ordering by it gives the order the warnings were appended.
  Statement q = db.prepare(
      "SELECT Kind, Tubes, AtSeconds, WarningText FROM RunWarnings WHERE Mode = ?1 AND AssayDate = ?2"
      " ORDER BY Warning_ID");
  q.bind(1, mode);
  q.bind(2, assayDate);
  QList<StoredRunWarning> warnings;
  while (q.step()) warnings << StoredRunWarning{q.text(0), q.text(1), q.value(2).toInt(), q.text(3)};
  return warnings;
}

}  // namespace tubalyx
