#pragma once
// RunVerdicts: the validity verdicts of a product run, stored with the run's sample results
// (one row per criterion, position 0 the overall verdict), keyed like InstruReportData by
// the run's 检验日期. A table of this release: older databases get it through the upgrade.
#include <QList>
#include <QString>

#include "db/InstruReportDataTable.h"
#include "db/Sqlite.h"

namespace tubalyx {

struct StoredVerdict {
  QString criterion, measured, limit, verdict, reason;
};

struct StoredRunVerdicts {
  QString criteriaSet;
  QList<StoredVerdict> rows;  // the overall verdict first
  // Why the results of a run not judged valid were stored all the same, as the user gave it;
  // empty for a valid run (kept on every row of the run).
  QString storeReason;
};

// Creates the table when missing; true when it was created.
bool CreateRunVerdictTable(Database& db);
// Adds the store reason to a table made before it was kept (its rows read as without one);
// true when it was added.
bool AddStoreReasonColumn(Database& db);

// The run's sample rows and its verdicts, all or nothing in one transaction; false (and
// nothing written) when the run's results are stored already.
bool StoreRunResults(Database& db, const QString& assayDate, const QList<InstruReportRow>& rows,
                     const StoredRunVerdicts& verdicts);
StoredRunVerdicts StoredVerdicts(Database& db, const QString& assayDate);

}  // namespace tubalyx
