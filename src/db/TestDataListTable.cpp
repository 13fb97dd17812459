/*
 * Reads, appends and clears the TestDataList tube rows of one Test_ID. The seven named columns map
 * to TestDataRow::fields by their position in kFieldColumns, with DataString after them.
 */
#include "db/TestDataListTable.h"

namespace tubalyx {

namespace {

const QStringList kFieldColumns = {"TubeNo", "TubeName", "SampleLotNo", "DiluentFlod", "Endotoxin", "NoName", "Number_1"};

}  // namespace

QList<TestDataRow> TestDataRows(Database& db, qint64 testId) {
  QStringList columns;
  for (const QString& c : kFieldColumns) columns << quoteName(c);
  Statement q = db.prepare(
      QString("SELECT Data_ID, %1, DataString FROM TestDataList WHERE Test_ID = ?1 ORDER BY Data_ID").arg(columns.join(", ")));
  // Test_ID is bound as text, which matches how AppendTestDataRow writes it.
  q.bind(1, QString::number(testId));
  QList<TestDataRow> rows;
  while (q.step()) {
    TestDataRow row;
    row.dataId = q.int64(0);
    for (int i = 0; i < 7; ++i) row.fields[size_t(i)] = q.text(i + 1);
    row.dataString = q.text(8);
    rows << row;
  }
  return rows;
}

void AppendTestDataRow(Database& db, qint64 testId, const TestDataRow& row) {
  QVariantList values;
  for (const QString& f : row.fields) values << f;
  // Nine values fill ?1 to ?9: the seven fields, then DataString, then Test_ID.
  values << row.dataString << QString::number(testId);
  QStringList columns;
  for (const QString& c : kFieldColumns) columns << quoteName(c);
  db.run(QString("INSERT INTO TestDataList (%1, DataString, Test_ID) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)")
             .arg(columns.join(", ")),
         values);
}

void ClearTestDataStrings(Database& db, qint64 testId) {
  // The rows stay; only their readings are emptied.
  db.run("UPDATE TestDataList SET DataString = '' WHERE Test_ID = ?1", {QString::number(testId)});
}

}  // namespace tubalyx
