#pragma once
// Rows of TestHeadList, one per product run: the test head as texts and the path of the run's
// raw-data file below DataBaseFiles ("\Instr\201705\2017-05-03_094107.dat").
#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "db/Sqlite.h"

namespace tubalyx {

struct TestHeadRow {
  qint64 testId = 0;  // Test_ID
  // 检验日期, 检验员, LysateLotNo, LysateSens, EndotoxinLotNo, BETWaterLotNo, RoomTemp,
  // IncubatorTemp, CollectionInterval, Wavelength (the raw-data file's head order).
  std::array<QString, 10> head;
  QString dataFilePath;  // DataFilePath
};

// Appends the row and returns its Test_ID.
qint64 AppendTestHead(Database& db, const TestHeadRow& row);
// Rewrites the row with this Test_ID; false when there is none.
bool UpdateTestHead(Database& db, const TestHeadRow& row);
std::optional<TestHeadRow> FindTestHead(Database& db, qint64 testId);
// Rows selected by `clauses` (WHERE / ORDER BY text written in src/db, values bound).
QList<TestHeadRow> TestHeadsWhere(Database& db, const QString& clauses, const QVariantList& params);
// The most recent run (highest Test_ID).
std::optional<TestHeadRow> LastTestHead(Database& db);

// The suggestions of a test-head box: the distinct values of one of the columns 检验员,
// LysateLotNo, EndotoxinLotNo, BETWaterLotNo, LysateSens, RoomTemp (any other name gives none).
QStringList DistinctTestHeadValues(Database& db, const QString& column);

}  // namespace tubalyx
