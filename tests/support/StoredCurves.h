#pragma once
// Kinetic curves of one lot (94, 90 and 85 %) stored in a test's results database.
#include <QList>

#include "db/CliniExamStdTable.h"

inline void StoreKineticCurves(tubalyx::Database& db, const QString& item, const QString& lot, const QString& a,
                               const QString& b, const QString& c) {
  QList<tubalyx::CliniExamStdRow> curves;
  for (const char* threshold : {"94", "90", "85"}) {
    tubalyx::CliniExamStdRow row;
    row.item = item;
    row.lot = row.kitLot = lot;
    row.threshold = threshold;
    row.a = a;
    row.b = b;
    row.c = c;
    curves << row;
  }
  tubalyx::InsertCliniExamStd(db, curves);
}
