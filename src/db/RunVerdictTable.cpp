#include "db/RunVerdictTable.h"

namespace tubalyx {

bool CreateRunVerdictTable(Database& db) {
  if (db.hasTable("RunVerdicts")) return false;
  db.exec(
      "CREATE TABLE RunVerdicts (Verdict_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
      " AssayDate TEXT NOT NULL DEFAULT '', CriteriaSet TEXT NOT NULL DEFAULT '', Position INTEGER NOT NULL,"
      " Criterion TEXT NOT NULL DEFAULT '', Measured TEXT NOT NULL DEFAULT '', LimitText TEXT NOT NULL DEFAULT '',"
      " Verdict TEXT NOT NULL DEFAULT '', Reason TEXT NOT NULL DEFAULT '', StoreReason TEXT NOT NULL DEFAULT '')");
  db.exec("CREATE INDEX RunVerdicts_AssayDate ON RunVerdicts (AssayDate)");
  return true;
}

bool AddStoreReasonColumn(Database& db) {
  if (db.hasColumn("RunVerdicts", "StoreReason")) return false;
  db.exec("ALTER TABLE RunVerdicts ADD COLUMN StoreReason TEXT NOT NULL DEFAULT ''");
  return true;
}

bool StoreRunResults(Database& db, const QString& assayDate, const QList<InstruReportRow>& rows,
                     const StoredRunVerdicts& verdicts) {
  Transaction transaction(db);
  if (HasStoredResults(db, assayDate)) return false;
  InsertResultRows(db, assayDate, rows);
  for (int i = 0; i < verdicts.rows.size(); ++i) {
    const StoredVerdict& v = verdicts.rows[i];
    db.run("INSERT INTO RunVerdicts (AssayDate, CriteriaSet, Position, Criterion, Measured, LimitText, Verdict, Reason,"
           " StoreReason) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
           {assayDate, verdicts.criteriaSet, i, v.criterion, v.measured, v.limit, v.verdict, v.reason,
            verdicts.storeReason});
  }
  transaction.commit();
  return true;
}

StoredRunVerdicts StoredVerdicts(Database& db, const QString& assayDate) {
  Statement q = db.prepare(
      "SELECT CriteriaSet, Criterion, Measured, LimitText, Verdict, Reason, StoreReason FROM RunVerdicts"
      " WHERE AssayDate = ?1 ORDER BY Position, Verdict_ID");
  q.bind(1, assayDate);
  StoredRunVerdicts stored;
  while (q.step()) {
    stored.criteriaSet = q.text(0);
    stored.storeReason = q.text(6);
    stored.rows << StoredVerdict{q.text(1), q.text(2), q.text(3), q.text(4), q.text(5)};
  }
  return stored;
}

}  // namespace tubalyx
