#include "db/InstruReportDataTable.h"

namespace tubalyx {

namespace {

QString Columns() {
  return QStringList{"SampleName", "AssayDate",  "SampleLotNo",    "Dilu_Conc", "D_Type",
                     "OriginConc", quoteName("Recovery_%"), "EndotoxinLimit", "LimitUnit"}
      .join(", ");
}

}  // namespace

bool HasStoredResults(Database& db, const QString& assayDate) {
  return db.scalar("SELECT COUNT(*) FROM InstruReportData WHERE AssayDate = ?1", {assayDate}).toLongLong() > 0;
}

void InsertResultRows(Database& db, const QString& assayDate, const QList<InstruReportRow>& rows) {
  for (const InstruReportRow& row : rows)
    db.run(QString("INSERT INTO InstruReportData (%1) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)").arg(Columns()),
           {row.sampleName, assayDate, row.sampleLot, row.dilution, row.type, row.originConc, row.recovery,
            row.endotoxinLimit, row.limitUnit});
}

bool StoreResults(Database& db, const QString& assayDate, const QList<InstruReportRow>& rows) {
  Transaction transaction(db);
  if (HasStoredResults(db, assayDate)) return false;
  InsertResultRows(db, assayDate, rows);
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
