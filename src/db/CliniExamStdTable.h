#pragma once
// Rows of CliniExamStd, the stored clinical standard curves, with their texts as stored (lot
// codes and block-transposed numbers are left to the readers).
#include <QList>
#include <QString>

#include <vector>

#include "db/AuditTrail.h"
#include "db/CliniExamStdRow.h"
#include "db/Sqlite.h"

namespace tubalyx {

QList<CliniExamStdRow> LoadCliniExamStd(Database& db);
// Inserts the rows in one transaction (all or none); their stdId is ignored and filled in.
void InsertCliniExamStd(Database& db, QList<CliniExamStdRow>& rows);
// The same with the audit rows that record the import, in the same transaction: the curves are
// stored only with their rows. Throws SqliteError (nothing stored) on failure.
void InsertCliniExamStd(Database& db, QList<CliniExamStdRow>& rows, const std::vector<AuditEntry>& audit);
// Deletes the curves of these Std_ID with the audit rows that record what they held, in one
// transaction; returns the number removed. Throws SqliteError (nothing deleted) on failure.
int DeleteCliniExamStd(Database& db, const QList<qint64>& stdIds, const std::vector<AuditEntry>& audit);
// Deletes every curve whose 试剂批号 is exactly this stored text; returns the number removed.
int DeleteCliniExamStdLot(Database& db, const QString& storedLot);

}  // namespace tubalyx
