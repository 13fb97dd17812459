#pragma once
// DeletedResults: the clinical results taken out of CliniExamList by a user. A deleted result's
// record stays in its run's raw-data file (that file is only ever appended to), so the start-up
// check for results left without a row must know which records were deleted on purpose and
// never offer them again. The row goes and its identity is kept in one transaction. A table of
// this release: older databases get it through the upgrade.
#include <QSet>
#include <QString>

#include "db/Sqlite.h"

namespace tubalyx {

struct DeletedResult {
  QString dataFilePath;  // the run's raw-data file in its stored form ("\Clini\201705\....dat")
  QString recordKey;     // the key that tied the row to its record in that file
  QString deletedBy;     // the logged-in user
  QString deletedAt;     // UTC, "yyyy-MM-ddTHH:mm:ssZ"
};

// Creates the table when missing; true when it was created.
bool CreateDeletedResultsTable(Database& db);

// Deletes the row and remembers it, all or nothing. False (nothing remembered) when the row
// is gone already.
bool DeleteCliniExamResult(Database& db, qint64 cliniId, const DeletedResult& deleted);

// The record keys deleted from the results of one raw-data file.
QSet<QString> DeletedRecordKeys(Database& db, const QString& dataFilePath);

}  // namespace tubalyx
