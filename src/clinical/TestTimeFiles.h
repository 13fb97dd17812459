#pragma once
// Where the records of one clinical run are found again from its test time (the 送检日期 of its
// rows, "YYYY-MM-DD_hh:mm:ss"): the month folder of the clinical data folder, or its error
// folder for a test time too short to name a month.
#include <QString>

namespace tubalyx {

class DataPaths;

// The list entry that stands for every stored result.
inline const QString kAllTestTimes = QStringLiteral("不限");

// A test time names one run: not empty and not the "all results" entry.
bool IsSpecificTestTime(const QString& listText);

// DataBaseFiles/Clini/YYYYMM/<test time without ":">.dat, or .../Clini/error/... when the test
// time has fewer than 13 characters.
QString TestTimeDataFile(const DataPaths& paths, const QString& testTime);

// The raw-data file of a run whose first row stored `storedPath` (DataFilePath): that file when
// it exists (a run whose writes moved to an "@" file keeps its records there), else the file
// named by the test time.
QString RunDataFile(const DataPaths& paths, const QString& testTime, const QString& storedPath);

// The folder of the run's raw-data file: that of the stored path, else of the test-time rule.
QString RunFolder(const DataPaths& paths, const QString& testTime, const QString& storedPath);

}  // namespace tubalyx
