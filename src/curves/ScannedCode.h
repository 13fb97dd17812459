#pragma once
// The printed two-dimensional curve code as a keyboard-wedge scanner types it: five curves of
// seven fields, the reagent lot code and the end mark, each field closed by "/".
#include <QDate>
#include <QList>
#include <QString>

#include "db/CliniExamStdRow.h"

namespace tubalyx {

inline constexpr int kScanShortLength = 324;
inline constexpr int kScanLongLength = 330;
inline constexpr int kScanFieldCount = 37;
inline constexpr int kScanCurveCount = 5;
inline constexpr int kScanFieldsPerCurve = 7;
inline const QString kScanEndMark = QStringLiteral("END/");

// What the collected text is worth at a timer tick.
enum class ScanState {
  Incomplete,   // keep collecting
  WrongLength,  // a finished scan that cannot be a code (typically typed through an input method)
  Complete,     // a code of one of the two lengths, closed by the end mark
};

// A code of a valid length is complete only once it ends with "END/": a 330-character code
// passes 324 characters while it is being typed. Text longer than any code is wrong whether or
// not its end mark has arrived.
ScanState ClassifyScanText(const QString& text);

struct ScannedCurveSet {
  QString error;     // empty when the code is usable
  QString lotCode;   // field 36 as scanned (upper case)
  QString kitLot;    // the decoded lot
  QString item;
  QList<CliniExamStdRow> rows;  // one per curve, as they are stored
  bool ok() const { return error.isEmpty(); }
};

// Splits a complete code (any letter case) into the five curve rows dated `today`. Every numeric
// field must be a decimal number that fits a transposed block, and the lot must decode to a
// glucan or endotoxin lot; otherwise `error` says what is wrong and no row is given.
ScannedCurveSet ParseScannedCode(const QString& text, const QDate& today);

// The operator written into scanned curves.
inline const QString kScanOperator = QStringLiteral("TEVO");

}  // namespace tubalyx
