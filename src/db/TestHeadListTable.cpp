/*
 * Maps TestHeadList rows to TestHeadRow. kHeadColumns lists the ten head texts in the order of
 * TestHeadRow::head, and DataFilePath follows them. The same order drives the column list, the
 * bound values and the reading of a result row. Every lookup goes through TestHeadsWhere, which
 * appends clauses written by the caller to one SELECT.
 */
#include "db/TestHeadListTable.h"

namespace tubalyx {

namespace {

const QStringList kHeadColumns = {"检验日期",     "检验员",        "LysateLotNo", "LysateSens",         "EndotoxinLotNo",
                                  "BETWaterLotNo", "RoomTemp",      "IncubatorTemp", "CollectionInterval", "Wavelength"};
// Only these columns may be read by DistinctTestHeadValues, whose column name goes into the
// statement text.
const QStringList kSuggestionColumns = {"检验员", "LysateLotNo", "EndotoxinLotNo", "BETWaterLotNo", "LysateSens", "RoomTemp"};

QString ColumnList() {
  QStringList quoted;
  for (const QString& c : kHeadColumns) quoted << quoteName(c);
  quoted << quoteName("DataFilePath");
  return quoted.join(", ");
}

QVariantList ValuesOf(const TestHeadRow& row) {
  QVariantList values;
  for (const QString& v : row.head) values << v;
  values << row.dataFilePath;
  return values;
}

TestHeadRow RowOf(const Statement& q) {
  TestHeadRow row;
  row.testId = q.int64(0);
  // Column 0 is Test_ID, so the head texts start at column 1 and DataFilePath is at column 11.
  for (int i = 0; i < 10; ++i) row.head[size_t(i)] = q.text(i + 1);
  row.dataFilePath = q.text(11);
  return row;
}

std::optional<TestHeadRow> One(Database& db, const QString& where, const QVariantList& params) {
  const QList<TestHeadRow> rows = TestHeadsWhere(db, where, params);
  if (rows.isEmpty()) return std::nullopt;
  // Only the first row counts; with LIMIT 1 or a lookup by Test_ID there is at most one.
  return rows.first();
}

}  // namespace

QList<TestHeadRow> TestHeadsWhere(Database& db, const QString& clauses, const QVariantList& params) {
  Statement q = db.prepare(QString("SELECT Test_ID, %1 FROM TestHeadList %2").arg(ColumnList(), clauses));
  q.bindAll(params);
  QList<TestHeadRow> rows;
  while (q.step()) rows << RowOf(q);
  return rows;
}

qint64 AppendTestHead(Database& db, const TestHeadRow& row) {
  db.run(QString("INSERT INTO TestHeadList (%1) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)").arg(ColumnList()),
         ValuesOf(row));
  return db.lastInsertId();
}

bool UpdateTestHead(Database& db, const TestHeadRow& row) {
  QStringList sets;
  QStringList columns = kHeadColumns;
  columns << "DataFilePath";
  // Numbers the eleven columns ?1 to ?11, leaving ?12 for Test_ID.
  for (int i = 0; i < columns.size(); ++i) sets << quoteName(columns[i]) + " = ?" + QString::number(i + 1);
  QVariantList params = ValuesOf(row);
  params << row.testId;
  return db.run(QString("UPDATE TestHeadList SET %1 WHERE Test_ID = ?12").arg(sets.join(", ")), params) > 0;
}

std::optional<TestHeadRow> FindTestHead(Database& db, qint64 testId) {
  return One(db, "WHERE Test_ID = ?1", {testId});
}

std::optional<TestHeadRow> LastTestHead(Database& db) { return One(db, "ORDER BY Test_ID DESC LIMIT 1", {}); }

QStringList DistinctTestHeadValues(Database& db, const QString& column) {
  QStringList values;
  // Any name outside kSuggestionColumns gives an empty list without touching the database.
  if (!kSuggestionColumns.contains(column)) return values;
  Statement q = db.prepare(QString("SELECT DISTINCT %1 FROM TestHeadList").arg(quoteName(column)));
  while (q.step()) values << q.text(0);
  return values;
}

}  // namespace tubalyx
