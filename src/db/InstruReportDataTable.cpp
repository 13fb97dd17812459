/*
 * Stores and reads back a product run's sample results in InstruReportData, keyed by the run's
 * assay date. It also builds the audit keys and value texts that each stored row's audit entry
 * carries. StoreResults refuses a run that is already stored. Otherwise InsertResultRows inserts
 * each row and appends all the audit rows together, in one transaction.
 */
#include "db/InstruReportDataTable.h"

#include <QStringList>

#include "db/AuditActions.h"

namespace tubalyx {

namespace {

QString Columns() {
  // This order matches the ?1 to ?9 bindings in InsertResultRows and the field order read back in
  // StoredResults. Recovery_% is quoted because of its "%" sign.
  return QStringList{"SampleName", "AssayDate",  "SampleLotNo",    "Dilu_Conc", "D_Type",
                     "OriginConc", quoteName("Recovery_%"), "EndotoxinLimit", "LimitUnit"}
      .join(", ");
}

QString JoinedNonEmpty(const QStringList& parts) {
  QStringList kept;
  // Parts are trimmed and blank ones dropped, so a run without an item gives "file date" with no
  // trailing space.
  for (const QString& p : parts)
    if (!p.trimmed().isEmpty()) kept << p.trimmed();
  return kept.join(QLatin1Char(' '));
}

}  // namespace

QString ProductAuditKey(const ProductRunIdentity& run, const QString& item) {
  return JoinedNonEmpty({run.runFile, run.assayDate, item});
}

QString SampleAuditItem(const InstruReportRow& row) { return JoinedNonEmpty({row.sampleName, row.sampleLot, row.dilution}); }

QString TubeAuditItem(const QString& tubeNo, const QString& name) {
  // The "管" label is always kept, even when the tube number is empty.
  return JoinedNonEmpty({QStringLiteral("管") + tubeNo.trimmed(), name});
}

QString AuditValuesText(const QList<std::pair<QString, QString>>& values) {
  QStringList fields;
  for (const auto& [column, value] : values)
    if (!value.isEmpty()) fields << column + "=" + value;
  return fields.join("; ");
}

QString ResultAuditValues(const InstruReportRow& row) {
  return AuditValuesText({{"SampleName", row.sampleName},
                          {"SampleLotNo", row.sampleLot},
                          {"Dilu_Conc", row.dilution},
                          {"D_Type", row.type},
                          {"OriginConc", row.originConc},
                          {"Recovery_%", row.recovery},
                          {"EndotoxinLimit", row.endotoxinLimit},
                          {"LimitUnit", row.limitUnit}});
}

bool HasStoredResults(Database& db, const QString& assayDate) {
  return db.scalar("SELECT COUNT(*) FROM InstruReportData WHERE AssayDate = ?1", {assayDate}).toLongLong() > 0;
}

void InsertResultRows(Database& db, const ProductRunIdentity& run, const QList<InstruReportRow>& rows,
                      const AuditActor& actor) {
  std::vector<AuditEntry> audit;
  for (const InstruReportRow& row : rows) {
    // Every row takes the run's assay date, not its own assayDate field, so HasStoredResults finds
    // all of them under one key.
    db.run(QString("INSERT INTO InstruReportData (%1) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)").arg(Columns()),
           {row.sampleName, run.assayDate, row.sampleLot, row.dilution, row.type, row.originConc, row.recovery,
            row.endotoxinLimit, row.limitUnit});
    audit.push_back(AuditRow(actor, audit::kStoreProductResult, QStringLiteral("InstruReportData"),
                             ProductAuditKey(run, SampleAuditItem(row)), {}, {}, ResultAuditValues(row)));
  }
  // The audit rows are gathered in the loop and appended once, after all the inserts.
  AppendAuditRows(db, audit);
}

bool StoreResults(Database& db, const ProductRunIdentity& run, const QList<InstruReportRow>& rows,
                  const AuditActor& actor) {
  Transaction transaction(db);
  // Checking inside the transaction keeps the check and the inserts together, and returning before
  // commit writes nothing.
  if (HasStoredResults(db, run.assayDate)) return false;
  InsertResultRows(db, run, rows, actor);
  transaction.commit();
  return true;
}

QList<InstruReportRow> StoredResults(Database& db, const QString& assayDate) {
  Statement q = db.prepare(QString("SELECT %1 FROM InstruReportData WHERE AssayDate = ?1 ORDER BY Data_ID").arg(Columns()));
  q.bind(1, assayDate);
  QList<InstruReportRow> rows;
  while (q.step())
    rows << InstruReportRow{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4),
                            q.text(5), q.text(6), q.text(7), q.text(8)};
  return rows;
}

}  // namespace tubalyx
