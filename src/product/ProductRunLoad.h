#pragma once
// Loading a stored product run for analysis: its TestHeadList row and its tubes, from the
// product raw-data file or, for runs stored by older releases, from their TestDataList rows
// with the readings moved out into a shifted raw-data file (the legacy export).
#include <optional>

#include "db/TestHeadListTable.h"
#include "product/ProductDataFile.h"

namespace tubalyx {

class Database;
class DataPaths;
class Prompter;

inline const QString kSavingCurvesMessage = QStringLiteral("保存反应曲线数据！");
inline const QString kAdministratorMessage = QStringLiteral("请用系统管理员登陆软件！");

struct LoadedProductRun {
  TestHeadRow row;         // the head replaced by the raw-data file's own head when it has one
  ProductRunFile records;  // head and tube records 1..129
  QString dataFile;        // the file the tubes came from
};

// DataBaseFiles + DataFilePath; without a stored path: Instr/yyyymm/<检验日期 without colons>.dat.
QString RunDataFilePath(const DataPaths& paths, const TestHeadRow& row);

// Messages (legacy export, a missing file) go through `prompter`; no value when the run's
// tubes cannot be read.
std::optional<LoadedProductRun> LoadProductRun(Database& db, const DataPaths& paths, const TestHeadRow& row,
                                               Prompter& prompter);

// The legacy export: each of the run's TestDataList rows as two shifted lines (tube number,
// readings) into the run's file, then their DataString emptied — only after the file was
// written, so the readings are never in neither place. An existing file is left alone.
void ExportLegacyReadings(Database& db, const DataPaths& paths, const TestHeadRow& row, Prompter& prompter);

}  // namespace tubalyx
