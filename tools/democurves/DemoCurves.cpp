/*
 * Builds a demonstration lot's curve files and its scanner code text. DemoCurveFileLines lists one
 * file's lines: lot header fields, the curve's share of the set, then the curve's numbers passed
 * through BlockScramble. WriteDemoCurveSet makes the folder and writes one such file per curve,
 * stopping at the first write that fails. DemoScanCode joins the seven fields of each of the first
 * kScanCurveCount curves with the encoded lot and "END". It pads the numeric fields with zeros to
 * hit an exact length, trying kScanShortLength before kScanLongLength.
 */
#include "DemoCurves.h"

#include <QDir>

#include "base/NarrowText.h"
#include "curves/ClinicalCurveFile.h"
#include "curves/ScannedCode.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

QString Number(double value) { return FormatGeneral(value); }

// Integer division leaves a remainder, and the last curve takes it so the shares sum exactly to
// kCompleteSetShare: 10000 over three curves gives 3333, 3333, 3334.
int ShareOf(const DemoLot& lot, int index) {
  const int count = lot.curves.size();
  const int share = ClinicalCurveFile::kCompleteSetShare / count;
  return index == count - 1 ? ClinicalCurveFile::kCompleteSetShare - share * (count - 1) : share;
}

// The seven code fields of a curve: a, b, c, correlation, threshold, lowest, highest.
QStringList CurveFields(const DemoCurve& curve) {
  return {Number(curve.a),         Number(curve.b),       Number(curve.c),      Number(curve.r),
          Number(curve.threshold), Number(curve.minConc), Number(curve.maxConc)};
}

// One more decimal zero (a point and a zero for a whole number): the value stays the same.
QString WithOneZero(const QString& number) {
  QString text = number;
  // The zero goes before any exponent so the mantissa grows and the value is unchanged: "1.5E-3"
  // becomes "1.50E-3", "12" becomes "12.0".
  const int exponent = text.indexOf(QLatin1Char('E'));
  const int insertAt = exponent < 0 ? text.size() : exponent;
  return text.insert(insertAt, text.contains(QLatin1Char('.')) ? QStringLiteral("0") : QStringLiteral(".0"));
}

// Counts one separator per field, matching DemoScanCode, which puts a '/' after every field
// including the last.
int TotalLength(const QStringList& fields) {
  int length = 0;
  for (const QString& f : fields) length += f.size() + 1;
  return length;
}

// Gives every numeric field its decimal point, then lengthens the fields one zero at a time,
// round robin, until the code has `length` characters.
bool PadTo(QStringList& numeric, int fixedLength, int length) {
  // A field this long stops the padding: the length cannot be reached and PadTo reports false.
  constexpr int kFieldCapacity = 36;
  for (QString& field : numeric)
    if (!field.contains(QLatin1Char('.'))) field = WithOneZero(field);
  // Each step adds exactly one character, so the loop stops at the target unless a field hits
  // capacity.
  for (int i = 0; TotalLength(numeric) + fixedLength < length; i = (i + 1) % numeric.size()) {
    if (numeric[i].size() >= kFieldCapacity) return false;
    numeric[i] = WithOneZero(numeric[i]);
  }
  // False also when the fields were already longer than `length` before any zero was added.
  return TotalLength(numeric) + fixedLength == length;
}

}  // namespace

// `index` must be a valid curve index. Here minConc and maxConc come before threshold, unlike the
// order CurveFields uses for the scan code.
QStringList DemoCurveFileLines(const DemoLot& lot, int index) {
  const DemoCurve& curve = lot.curves.at(index);
  return {lot.date,
          lot.operatorName,
          EncodeLot(lot.lot),
          QString::number(ShareOf(lot, index)),
          lot.item,
          QStringLiteral("-"),
          QStringLiteral("-"),
          lot.lot,  // kit lot
          QStringLiteral("-"),
          BlockScramble(Number(curve.a)),
          BlockScramble(Number(curve.b)),
          BlockScramble(Number(curve.c)),
          BlockScramble(Number(curve.r)),
          BlockScramble(Number(curve.minConc)),
          BlockScramble(Number(curve.maxConc)),
          BlockScramble(Number(curve.threshold)),
          BlockScramble(QStringLiteral("TTR_P"))};
}

QStringList WriteDemoCurveSet(const QString& folder, const DemoLot& lot, QString* error) {
  QStringList written;
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("cannot create ") + folder;
    return {};
  }
  for (int i = 0; i < lot.curves.size(); ++i) {
    const QString path = folder + QStringLiteral("/%1_%2.std").arg(lot.lot, Number(lot.curves[i].threshold));
    if (!NarrowText::writeLines(path, DemoCurveFileLines(lot, i), error)) return {};
    written << path;
  }
  return written;
}

QString DemoScanCode(const DemoLot& lot) {
  // A lot with fewer curves gives an empty code.
  if (lot.curves.size() < kScanCurveCount) return {};
  QStringList numeric;
  for (int k = 0; k < kScanCurveCount; ++k) numeric << CurveFields(lot.curves[k]);
  const QStringList tail = {EncodeLot(lot.lot), QStringLiteral("END")};
  const int fixedLength = TotalLength(tail);
  // The longer length is tried only when the fields cannot be padded to exactly the shorter one.
  for (int length : {kScanShortLength, kScanLongLength}) {
    QStringList padded = numeric;
    if (PadTo(padded, fixedLength, length)) return (padded + tail).join(QLatin1Char('/')) + QLatin1Char('/');
  }
  return {};
}

}  // namespace tubalyx
