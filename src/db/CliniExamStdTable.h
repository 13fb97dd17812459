#pragma once
// Rows of CliniExamStd, the stored clinical standard curves, with their texts as stored (lot
// codes and block-transposed numbers are left to the readers).
#include <QList>
#include <QString>

#include "db/CliniExamStdRow.h"
#include "db/Sqlite.h"

namespace tubalyx {

QList<CliniExamStdRow> LoadCliniExamStd(Database& db);
// Inserts the rows in one transaction (all or none); their stdId is ignored and filled in.
void InsertCliniExamStd(Database& db, QList<CliniExamStdRow>& rows);
// Deletes every curve whose 试剂批号 is exactly this stored text; returns the number removed.
int DeleteCliniExamStdLot(Database& db, const QString& storedLot);

}  // namespace tubalyx
