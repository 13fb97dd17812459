#pragma once
// Which stored curves go with a curve the user deletes: its whole kit lot, or, for a kit lot
// too short to name one, every curve of the same item dated in the same month.
#include <QList>

#include "db/AuditTrail.h"
#include "db/CliniExamStdRow.h"
#include "db/Sqlite.h"

namespace tubalyx {

inline constexpr int kKitLotMinLength = 7;

// The Std_ID of every row deleted together with `current`, in table order.
QList<qint64> CurvesDeletedWith(const CliniExamStdRow& current, const QList<CliniExamStdRow>& rows);

// The rows among `rows` deleted together with `current`, in table order.
QList<CliniExamStdRow> CurveRowsDeletedWith(const CliniExamStdRow& current, const QList<CliniExamStdRow>& rows);

// Deletes the curves with one audit row each (what the curve held, by `actor` and the reason
// given) in one transaction; returns how many were removed. Throws SqliteError (nothing
// deleted, no row written) on failure.
int DeleteCurves(Database& db, const QList<CliniExamStdRow>& curves, const AuditActor& actor);

}  // namespace tubalyx
