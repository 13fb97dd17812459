#pragma once
// One stored clinical standard curve as the curve set reads it: the texts as they stand in the
// curve table (the lot may be a lot code; coefficients, range and threshold may be
// block-transposed). The database maps its rows onto this type.
#include <QString>

namespace tubalyx {

struct ClinicalCurveRow {
  qint64 stdId = 0;   // names the row in error lines
  QString lot;
  QString item;
  QString a, b, c;
  QString maxConc;
  QString threshold;
};

}  // namespace tubalyx
