#include "curves/CurveDeletion.h"

namespace tubalyx {

namespace {

constexpr int kYearMonthLength = 7;  // "YYYY-MM"

bool SameKitLot(const CliniExamStdRow& row, const CliniExamStdRow& current) { return row.kitLot == current.kitLot; }

// An empty year and month would be contained in every date: then only undated curves match.
bool SameItemAndMonth(const CliniExamStdRow& row, const CliniExamStdRow& current) {
  const QString yearMonth = current.date.left(kYearMonthLength);
  const bool sameMonth = yearMonth.isEmpty() ? row.date.isEmpty() : row.date.contains(yearMonth);
  return sameMonth && row.item == current.item;
}

}  // namespace

QList<qint64> CurvesDeletedWith(const CliniExamStdRow& current, const QList<CliniExamStdRow>& rows) {
  const bool byKitLot = current.kitLot.size() >= kKitLotMinLength;
  QList<qint64> ids;
  for (const CliniExamStdRow& row : rows)
    if (byKitLot ? SameKitLot(row, current) : SameItemAndMonth(row, current)) ids << row.stdId;
  return ids;
}

int DeleteCurves(Database& db, const QList<qint64>& stdIds) {
  Transaction transaction(db);
  int removed = 0;
  for (qint64 id : stdIds) removed += db.run(QStringLiteral("delete from CliniExamStd where Std_ID = ?"), {id});
  transaction.commit();
  return removed;
}

}  // namespace tubalyx
