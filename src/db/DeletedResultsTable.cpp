/*
 * Removes clinical results and remembers them. DeleteCliniExamResult deletes the CliniExamList
 * row, records its file path and record key in DeletedResults and appends the audit row, all in
 * one transaction. DeletedRecordKeys later reads those keys back for one raw-data file.
 * DeletedValues builds the text that callers pass as oldValues.
 */
#include "db/DeletedResultsTable.h"

#include "db/AuditActions.h"
#include "db/AuditTrail.h"
#include "db/CliniExamListTable.h"

namespace tubalyx {

bool CreateDeletedResultsTable(Database& db) {
  if (db.hasTable("DeletedResults")) return false;
  db.exec(
      "CREATE TABLE DeletedResults (Deleted_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
      " Clini_ID INTEGER NOT NULL DEFAULT 0, DataFilePath TEXT NOT NULL DEFAULT '',"
      " RecordKey TEXT NOT NULL DEFAULT '', DeletedBy TEXT NOT NULL DEFAULT '', DeletedAt TEXT NOT NULL DEFAULT '')");
  // DeletedRecordKeys filters by DataFilePath, and this index serves that lookup.
  db.exec("CREATE INDEX DeletedResults_DataFilePath ON DeletedResults (DataFilePath)");
  return true;
}

QString DeletedValues(const CliniExamListRow& row) {
  constexpr int kLongestKept = 200;  // reading strings stay in the raw-data file they came from
  QStringList fields;
  for (auto it = row.cbegin(); it != row.cend(); ++it)
    if (it.key() != "Clini_ID" && !it.value().isEmpty() && it.value().size() <= kLongestKept)
      fields << it.key() + "=" + it.value();
  return fields.join("; ");
}

bool DeleteCliniExamResult(Database& db, qint64 cliniId, const DeletedResult& deleted) {
  Transaction transaction(db);
  // Returning before commit leaves DeletedResults and the audit trail untouched when no row was
  // deleted.
  if (!DeleteCliniExamList(db, cliniId)) return false;
  db.run("INSERT INTO DeletedResults (Clini_ID, DataFilePath, RecordKey, DeletedBy, DeletedAt) VALUES (?1,?2,?3,?4,?5)",
         {cliniId, deleted.dataFilePath, deleted.recordKey, deleted.deletedBy, deleted.deletedAt});
  AuditActor actor;
  actor.user = deleted.deletedBy;
  actor.reason = deleted.reason;
  actor.at = QDateTime::fromString(deleted.deletedAt, Qt::ISODate);
  AppendAuditRows(db, {AuditRow(actor, audit::kDeleteResult, QStringLiteral("CliniExamList"), deleted.auditKey, {},
                                deleted.oldValues, {})});
  transaction.commit();
  return true;
}

QSet<QString> DeletedRecordKeys(Database& db, const QString& dataFilePath) {
  Statement q = db.prepare("SELECT RecordKey FROM DeletedResults WHERE DataFilePath = ?1");
  q.bind(1, dataFilePath);
  QSet<QString> keys;
  while (q.step()) keys << q.text(0);
  return keys;
}

}  // namespace tubalyx
