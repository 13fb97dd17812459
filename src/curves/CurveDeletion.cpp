/*
 * Picks the stored curves that go with the one being deleted and deletes them together with their
 * audit rows. CurveRowsDeletedWith chooses its matching rule from the length of the current row's
 * kit lot. CurvesDeletedWith only maps that selection to Std_IDs. DeleteCurves passes the ids and
 * one deletion audit entry per curve to the table layer.
 */
#include "curves/CurveDeletion.h"

#include "curves/ClinicalCurveAudit.h"
#include "db/CliniExamStdTable.h"

namespace tubalyx {

namespace {

constexpr int kYearMonthLength = 7;  // "YYYY-MM"

bool SameKitLot(const CliniExamStdRow& row, const CliniExamStdRow& current) { return row.kitLot == current.kitLot; }

// An empty year and month would be contained in every date: then only undated curves match.
bool SameItemAndMonth(const CliniExamStdRow& row, const CliniExamStdRow& current) {
  const QString yearMonth = current.date.left(kYearMonthLength);
  // Example: a current date of "2026-11-02" gives "2026-11", which matches any row date containing
  // that text anywhere.
  const bool sameMonth = yearMonth.isEmpty() ? row.date.isEmpty() : row.date.contains(yearMonth);
  return sameMonth && row.item == current.item;
}

}  // namespace

QList<CliniExamStdRow> CurveRowsDeletedWith(const CliniExamStdRow& current, const QList<CliniExamStdRow>& rows) {
  // Kit lots shorter than kKitLotMinLength, the empty one included, fall back to matching item and
  // month.
  const bool byKitLot = current.kitLot.size() >= kKitLotMinLength;
  QList<CliniExamStdRow> deleted;
  for (const CliniExamStdRow& row : rows)
    if (byKitLot ? SameKitLot(row, current) : SameItemAndMonth(row, current)) deleted << row;
  return deleted;
}

QList<qint64> CurvesDeletedWith(const CliniExamStdRow& current, const QList<CliniExamStdRow>& rows) {
  QList<qint64> ids;
  for (const CliniExamStdRow& row : CurveRowsDeletedWith(current, rows)) ids << row.stdId;
  return ids;
}

int DeleteCurves(Database& db, const QList<CliniExamStdRow>& curves, const AuditActor& actor) {
  QList<qint64> ids;
  for (const CliniExamStdRow& row : curves) ids << row.stdId;
  return DeleteCliniExamStd(db, ids, CurveDeletionRows(actor, curves));
}

}  // namespace tubalyx
