#pragma once
// DeletedResults: the clinical results taken out of CliniExamList by a user. A deleted result's
// record stays in its run's raw-data file (that file is only ever appended to), so the start-up
// check for results left without a row must know which records were deleted on purpose and
// never offer them again. The row goes and its identity is kept in one transaction. A table of
// this release: older databases get it through the upgrade.
#include <QMap>
#include <QSet>
#include <QString>

#include "db/Sqlite.h"

namespace tubalyx {

struct DeletedResult {
  QString dataFilePath;  // the run's raw-data file in its stored form ("\Clini\201705\....dat")
  QString recordKey;     // the key that tied the row to its record in that file
  QString deletedBy;     // the logged-in user
  QString deletedAt;     // UTC, "yyyy-MM-ddTHH:mm:ssZ"
  QString oldValues;     // what the row held, for the audit trail ("姓名=张三; 实测值=85.2 pg/mL; …")
  QString auditKey;      // the result's key in the audit trail
  QString reason;        // why the user deleted it
};

// The row's fields as the audit trail keeps them: "column=value" joined by "; ", in column-name
// order, empty values and reading strings left out.
QString DeletedValues(const QMap<QString, QString>& row);

// Creates the table when missing; true when it was created.
bool CreateDeletedResultsTable(Database& db);

// Deletes the row, remembers it and writes its audit row, all or nothing. False (nothing remembered) when the row
// is gone already.
bool DeleteCliniExamResult(Database& db, qint64 cliniId, const DeletedResult& deleted);

// The record keys deleted from the results of one raw-data file.
QSet<QString> DeletedRecordKeys(Database& db, const QString& dataFilePath);

}  // namespace tubalyx
