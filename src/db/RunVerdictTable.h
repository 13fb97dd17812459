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

// A tube left out of the run's results when they were stored: how the audit trail names it
// ("管3 内毒素标准") and its name as the grid shows it ("内毒素标准--无效").
struct ExcludedTube {
  QString item, shownName;
};

// Creates the table when missing; true when it was created.
bool CreateRunVerdictTable(Database& db);
// Adds the store reason to a table made before it was kept (its rows read as without one);
// true when it was added.
bool AddStoreReasonColumn(Database& db);

// The run's sample rows and its verdicts, all or nothing in one transaction, with their audit
// rows: one per sample row, one per verdict and one per tube excluded from the results, each
// carrying the store reason. False (and nothing written) when the run's results are stored
// already.
bool StoreRunResults(Database& db, const ProductRunIdentity& run, const QList<InstruReportRow>& rows,
                     const StoredRunVerdicts& verdicts, const AuditActor& actor,
                     const QList<ExcludedTube>& excluded = {});
// How the audit trail reads one stored verdict: "不符合；r = -0.9790；|r| ≥ 0.980；…".
QString VerdictAuditText(const StoredVerdict& verdict);
StoredRunVerdicts StoredVerdicts(Database& db, const QString& assayDate);

}  // namespace tubalyx
