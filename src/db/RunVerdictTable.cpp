/*
 * Keeps the verdicts of stored product runs in RunVerdicts, keyed by the run's 检验日期 and ordered by
 * Position. In one transaction, StoreRunResults writes the run's result rows, its verdict rows,
 * and audit rows for the verdicts and the excluded tubes. It refuses a date that already has
 * stored results. StoredVerdicts reads the verdicts back in stored order.
 */
#include "db/RunVerdictTable.h"

#include <QStringList>

#include "db/AuditActions.h"

namespace tubalyx {

bool CreateRunVerdictTable(Database& db) {
  if (db.hasTable("RunVerdicts")) return false;
  db.exec(
      "CREATE TABLE RunVerdicts (Verdict_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
      " AssayDate TEXT NOT NULL DEFAULT '', CriteriaSet TEXT NOT NULL DEFAULT '', Position INTEGER NOT NULL,"
      " Criterion TEXT NOT NULL DEFAULT '', Measured TEXT NOT NULL DEFAULT '', LimitText TEXT NOT NULL DEFAULT '',"
      " Verdict TEXT NOT NULL DEFAULT '', Reason TEXT NOT NULL DEFAULT '', StoreReason TEXT NOT NULL DEFAULT '')");
  // Serves the lookups by date in StoredVerdicts.
  db.exec("CREATE INDEX RunVerdicts_AssayDate ON RunVerdicts (AssayDate)");
  return true;
}

bool AddStoreReasonColumn(Database& db) {
  if (db.hasColumn("RunVerdicts", "StoreReason")) return false;
  db.exec("ALTER TABLE RunVerdicts ADD COLUMN StoreReason TEXT NOT NULL DEFAULT ''");
  return true;
}

// Joins the non-empty trimmed parts with a full-width semicolon; e.g. verdict "A", measured "",
// limit "B", reason " " gives "A；B".
QString VerdictAuditText(const StoredVerdict& verdict) {
  QStringList parts;
  for (const QString& p : {verdict.verdict, verdict.measured, verdict.limit, verdict.reason})
    if (!p.trimmed().isEmpty()) parts << p.trimmed();
  return parts.join(QStringLiteral("；"));
}

bool StoreRunResults(Database& db, const ProductRunIdentity& run, const QList<InstruReportRow>& rows,
                     const StoredRunVerdicts& verdicts, const AuditActor& actor, const QList<ExcludedTube>& excluded) {
  // The store reason is why the whole run went in: every row of the store carries it.
  AuditActor storing = actor;
  storing.reason = verdicts.storeReason;
  Transaction transaction(db);
  // Checked inside the transaction, so a second store for the same 检验日期 writes nothing and returns
  // false.
  if (HasStoredResults(db, run.assayDate)) return false;
  InsertResultRows(db, run, rows, storing);
  std::vector<AuditEntry> audit;
  const QString runKey = ProductAuditKey(run);
  // Position is the row's index, so the first row has Position 0 and is the one that gets the
  // criteria set appended to its audit text.
  for (int i = 0; i < verdicts.rows.size(); ++i) {
    const StoredVerdict& v = verdicts.rows[i];
    db.run("INSERT INTO RunVerdicts (AssayDate, CriteriaSet, Position, Criterion, Measured, LimitText, Verdict, Reason,"
           " StoreReason) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
           {run.assayDate, verdicts.criteriaSet, i, v.criterion, v.measured, v.limit, v.verdict, v.reason,
            verdicts.storeReason});
    // The overall verdict names the criteria set it was judged by.
    QString text = VerdictAuditText(v);
    if (i == 0 && !verdicts.criteriaSet.isEmpty()) text += QStringLiteral("；") + verdicts.criteriaSet;
    audit.push_back(AuditRow(storing, audit::kStoreVerdict, QStringLiteral("RunVerdicts"), runKey, v.criterion, {}, text));
  }
  for (const ExcludedTube& tube : excluded)
    audit.push_back(AuditRow(storing, audit::kExcludeTube, QStringLiteral("TestDataList"),
                             ProductAuditKey(run, tube.item), QStringLiteral("试管名称"), {}, tube.shownName));
  AppendAuditRows(db, audit);
  transaction.commit();
  return true;
}

// The criteria set and store reason are written identically on every row of a store, so keeping
// the last row's values is enough; a date without rows gives empty fields and no rows.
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
