/*
 * Checks the text typed by a scanner for a printed curve code and splits it into five clinical
 * curve rows. ClassifyScanText judges only the length and the end mark while text is still
 * arriving. ParseScannedCode then requires exactly 37 "/"-closed fields ending in "END", checks
 * the numeric fields, finds the item from the lot code, and builds one row for each curve.
 */
#include "curves/ScannedCode.h"

#include <QStringList>

#include "curves/CurveItems.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

constexpr int kLotField = 35;  // zero-based: field 36
constexpr int kEndField = 36;  // zero-based: field 37
// A numeric field longer than this is refused, even when it parses.
constexpr int kBlockCapacity = 36;
// Positions within a curve's seven fields: a, b, c, correlation, threshold, lowest, highest.
constexpr int kCorrelationPosition = 3;

// The fields, each taken up to the next "/"; text after the last "/" is returned separately.
QStringList SplitFields(const QString& text, QString* rest) {
  // When text ends with "/", the last piece is empty. Example: "1/2/END/" gives the fields 1, 2
  // and END and an empty rest; any text after the final "/" makes the rest non-empty.
  QStringList fields = text.split(QLatin1Char('/'));
  *rest = fields.takeLast();
  return fields;
}

QString CheckNumericFields(const QStringList& fields) {
  // Fields 0-34 are checked, except the correlation positions 3, 10, 17, 24 and 31, which are
  // stored as they were scanned.
  for (int i = 0; i < kScanCurveCount * kScanFieldsPerCurve; ++i) {
    if (i % kScanFieldsPerCurve == kCorrelationPosition) continue;
    const QString& field = fields.at(i);
    if (!ParseDecimal(field) || field.size() > kBlockCapacity)
      return QStringLiteral("第%1项不是有效数字：%2").arg(i + 1).arg(field);
  }
  return {};
}

CliniExamStdRow CurveRow(const QStringList& fields, int curve, const ScannedCurveSet& set, const QDate& today) {
  // Curve k uses fields 7k to 7k+6; for example, curve 2 uses fields 14-20.
  const int first = curve * kScanFieldsPerCurve;
  auto field = [&](int position) { return fields.at(first + position); };
  CliniExamStdRow row;
  row.date = today.toString(QStringLiteral("yyyy-MM-dd"));
  row.operatorName = kScanOperator;
  row.kitLot = set.kitLot;
  row.lot = set.lotCode;
  row.item = set.item;
  row.a = BlockScramble(field(0));
  row.b = BlockScramble(field(1));
  row.c = BlockScramble(field(2));
  row.correlation = field(kCorrelationPosition);
  row.threshold = BlockScramble(field(4));
  row.minConc = BlockScramble(field(5));
  row.maxConc = BlockScramble(field(6));
  return row;
}

}  // namespace

ScanState ClassifyScanText(const QString& text) {
  const int length = text.size();
  // A text of 324 characters without the end mark may be a 330-character code still arriving, so
  // it counts as incomplete.
  if (length == kScanShortLength || length == kScanLongLength)
    return text.endsWith(kScanEndMark, Qt::CaseInsensitive) ? ScanState::Complete : ScanState::Incomplete;
  if (length > kScanLongLength || text.contains(kScanEndMark, Qt::CaseInsensitive)) return ScanState::WrongLength;
  return ScanState::Incomplete;
}

ScannedCurveSet ParseScannedCode(const QString& text, const QDate& today) {
  ScannedCurveSet set;
  QString rest;
  // Upper-casing lets a lower-case "end" pass the END check, and the lot code is stored in upper
  // case.
  const QStringList fields = SplitFields(text.toUpper(), &rest);
  if (fields.size() != kScanFieldCount || !rest.isEmpty() || fields.at(kEndField) != QLatin1String("END")) {
    set.error = QStringLiteral("二维码格式错误：应为%1项，以END/结束").arg(kScanFieldCount);
    return set;
  }
  set.error = CheckNumericFields(fields);
  if (!set.ok()) return set;
  set.lotCode = fields.at(kLotField);
  set.item = ItemOfLotCode(set.lotCode);
  if (set.item.isEmpty()) {
    set.error = QStringLiteral("试剂批号无法识别：") + set.lotCode;
    return set;
  }
  set.kitLot = DecodedLot(set.lotCode);
  for (int k = 0; k < kScanCurveCount; ++k) set.rows << CurveRow(fields, k, set, today);
  return set;
}

}  // namespace tubalyx
