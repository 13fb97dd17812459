#pragma once
// The list of stored product runs of the analysis window, newest first, narrowed by the four
// filters (month of the test date, operator, standard lot, reagent lot); deleting a run.
#include <QList>
#include <QString>
#include <QStringList>

#include "db/AuditTrail.h"
#include "db/InstruReportDataTable.h"
#include "db/Sqlite.h"
#include "db/TestHeadListTable.h"

namespace tubalyx {

inline const QString kAnyValue = QStringLiteral("不限");

// Each filter empty or "不限" means no condition. Month and operator match the start of the
// column, the standard lot its start, the reagent lot the whole value.
struct RunFilter {
  QString month, operatorName, standardLot, reagentLot;
};

QList<TestHeadRow> ProductRuns(Database& db, const RunFilter& filter = {});

// The choices of the filter drop-downs, each list starting with "不限": months of the test
// dates (the first 7 characters, 6 when the 7th is "-"), newest first; distinct operators,
// reagent lots and standard lots.
struct RunFilterChoices {
  QStringList months, operators, reagentLots, standardLots;
};
RunFilterChoices ProductRunFilterChoices(Database& db);

// The run as the audit trail names it: its stored raw-data file (for a run stored without one,
// the file the program reads it from) and its 检验日期.
ProductRunIdentity RunIdentityOf(const TestHeadRow& row);

// Deletes the run's TestDataList rows and its TestHeadList row in one transaction, with one
// audit row per deleted row holding what it held (the actor's reason on each); the raw-data
// file stays. False (nothing deleted, nothing recorded) when the run no longer exists.
bool DeleteProductRun(Database& db, qint64 testId, const AuditActor& actor);

}  // namespace tubalyx
