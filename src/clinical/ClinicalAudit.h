#pragma once
// How a stored clinical result appears in the audit trail: the key it is known by (written by
// every change path and read back by the analysis window's history pane), the values recorded
// when it is created, and the writes that carry their audit rows with them.
//
// The key names the run (its raw-data file and test time), the tube and the row's number, and
// nothing the record editor can change: a corrected name or sequence number must not split a
// result's history in two.
#include <QMap>
#include <QString>

#include "db/AuditTrail.h"
#include "db/CliniExamListTable.h"

namespace tubalyx {

class Database;

inline const QString kClinicalResultsTable = QStringLiteral("CliniExamList");

// "\Clini\201705\2017-05-12_102345.dat 2017-05-12_10:23:45 管5 记录号12" (the file left out when
// the row has none).
QString ClinicalAuditKey(const CliniExamListRow& row);

// What the reason box says is about to happen: the action, the patient's name and the key.
QString ClinicalChangeText(const QString& action, const CliniExamListRow& row);

// The row's fields as a creation records them: every non-empty column but the row number.
QMap<QString, QString> AuditedValues(const CliniExamListRow& row);

// Inserts the row and one creation row per filled field (action "存储结果"); returns Clini_ID.
// Must run inside the caller's Transaction, which commits both or neither.
qint64 InsertAuditedResult(Database& db, const CliniExamListRow& row, const AuditActor& actor);

// Whether writing `values` into the row `stored` would change any of its columns.
bool ChangesAnything(const CliniExamListRow& stored, const CliniExamListRow& values);

// Rewrites the named columns of the row and writes one audit row per column whose value
// changes, under `action`. False when the row is gone (nothing written). Must run inside the
// caller's Transaction.
bool UpdateAuditedResult(Database& db, qint64 cliniId, const CliniExamListRow& values, const AuditActor& actor,
                         const QString& action);

}  // namespace tubalyx
