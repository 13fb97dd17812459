#pragma once
// TestDataList: the tubes of product runs stored by older releases, one row per tube with its
// readings in DataString. Current runs write no rows; the analysis reads old ones, moves
// their readings into the run's raw-data file and deletes them with the run.
#include <QList>
#include <QString>
#include <array>

#include "db/Sqlite.h"

namespace tubalyx {

struct TestDataRow {
  qint64 dataId = 0;
  // TubeNo, TubeName, SampleLotNo, DiluentFlod, Endotoxin, NoName, Number_1: the first seven
  // fields of a raw-data tube record.
  std::array<QString, 7> fields;
  QString dataString;
};

// The run's rows in the order they were stored.
QList<TestDataRow> TestDataRows(Database& db, qint64 testId);
void AppendTestDataRow(Database& db, qint64 testId, const TestDataRow& row);
// Empties DataString of the run's rows once their readings live in the raw-data file.
void ClearTestDataStrings(Database& db, qint64 testId);

}  // namespace tubalyx
