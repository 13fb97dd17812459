#pragma once
// A crash between appending a sample's record to the run's raw-data file and committing its
// CliniExamList row leaves the result only in the file. At the next start the raw-data files
// changed lately are compared with the table: records without a row are shown to the user,
// who can store them as rows. Results a user deleted, and the older copies of a corrected
// result, are never offered.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "db/CliniExamListTable.h"

namespace tubalyx {

class Clock;
class Database;
class DataPaths;
class Prompter;

struct UnstoredRecord {
  QString storedPath;  // the run's file in its stored form ("\Clini\201705\....dat")
  QStringList lines;   // the record's 24 lines, read back
  QString instrument;  // 仪器序列号 of another row of the same run; empty when it has none
};

// Records with results, in the raw-data files below Clini changed since `since`, whose record
// key is neither that of a row of the same file nor that of a result deleted from it, and
// whose sample (tube and readings) has no corrected copy that is accounted for either.
QList<UnstoredRecord> FindUnstoredRecords(Database& db, const DataPaths& paths, const QDateTime& since);

// The row the record would have had. The instrument number is not in the record: it comes
// from another row of the same run. Receiver, time of receipt, sample state and diagnosis are
// not in the record either and stay empty.
CliniExamListRow RowOfRecord(const UnstoredRecord& record);

// The reason the audit trail gives for the rows the start-up check stores.
inline const QString kStartupStoreReason = QStringLiteral("启动时补存：保存时程序中断，结果只写入了原始数据文件");

// At start: looks at the files of the last 31 days and asks whether to store what it found.
// Never stops the start: a failure is told and written to error.txt. The stored rows and
// their audit rows (action "存储结果", the system account, kStartupStoreReason) are committed
// together.
void OfferUnstoredRecords(Database& db, const DataPaths& paths, Prompter& prompter, const Clock& clock);

}  // namespace tubalyx
