/*
 * Loads, inserts and deletes CliniExamStd rows, passing the twelve text columns through one shared
 * column list so that reading and writing agree on their order. The audited insert and the delete
 * write their audit rows in the same transaction as the change, after the rows they describe.
 */
#include "db/CliniExamStdTable.h"

namespace tubalyx {

namespace {
// valuesOf, the field pointers in LoadCliniExamStd, the count 12 and the placeholders ?1 to ?12
// all follow this order.
constexpr const char* kColumns =
    "检测时间, 检验员, 试剂批号, 检测项目, 系数a, 系数b, 系数c, 相关系数, 最小浓度, 最大浓度, 达限值, 仪器温度";

QVariantList valuesOf(const CliniExamStdRow& r) {
  return {r.date, r.operatorName, r.lot, r.item, r.a, r.b, r.c, r.correlation, r.minConc, r.maxConc, r.threshold,
          r.kitLot};
}
}  // namespace

QList<CliniExamStdRow> LoadCliniExamStd(Database& db) {
  QList<CliniExamStdRow> rows;
  Statement q = db.prepare(QString("SELECT Std_ID, %1 FROM CliniExamStd ORDER BY Std_ID").arg(kColumns));
  while (q.step()) {
    CliniExamStdRow r;
    r.stdId = q.int64(0);
    QString* fields[] = {&r.date, &r.operatorName, &r.lot,     &r.item,    &r.a,         &r.b,
                         &r.c,    &r.correlation,  &r.minConc, &r.maxConc, &r.threshold, &r.kitLot};
    // Column 0 is Std_ID, so field i is read from column i + 1.
    for (int i = 0; i < 12; ++i) *fields[i] = q.text(i + 1);
    rows.append(r);
  }
  return rows;
}

namespace {
void InsertRows(Database& db, QList<CliniExamStdRow>& rows) {
  Statement insert = db.prepare(
      QString("INSERT INTO CliniExamStd (%1) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)").arg(kColumns));
  for (CliniExamStdRow& row : rows) {
    insert.bindAll(valuesOf(row));
    insert.step();
    insert.reset();
    // lastInsertId is read straight after each step, so each row gets its own Std_ID.
    row.stdId = db.lastInsertId();
  }
}
}  // namespace

void InsertCliniExamStd(Database& db, QList<CliniExamStdRow>& rows) {
  Transaction transaction(db);
  InsertRows(db, rows);
  transaction.commit();
}

void InsertCliniExamStd(Database& db, QList<CliniExamStdRow>& rows, const std::vector<AuditEntry>& audit) {
  Transaction transaction(db);
  InsertRows(db, rows);
  // Appended inside the same transaction as the inserts, as AppendAuditRows requires.
  AppendAuditRows(db, audit);
  transaction.commit();
}

int DeleteCliniExamStd(Database& db, const QList<qint64>& stdIds, const std::vector<AuditEntry>& audit) {
  Transaction transaction(db);
  int removed = 0;
  // Each id is deleted by its own statement. A repeated id removes nothing the second time, so the
  // count is of rows removed, not of ids given.
  for (qint64 id : stdIds) removed += db.run("DELETE FROM CliniExamStd WHERE Std_ID = ?1", {id});
  AppendAuditRows(db, audit);
  transaction.commit();
  return removed;
}

int DeleteCliniExamStdLot(Database& db, const QString& storedLot) {
  // This delete has no transaction of its own and writes no audit rows.
  return db.run("DELETE FROM CliniExamStd WHERE 试剂批号 = ?1", {storedLot});
}

}  // namespace tubalyx
