#include "curves/ClinicalCurveFile.h"

#include "base/NarrowText.h"
#include "curves/CurveItems.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

enum Line {
  kDate = 1,
  kOperator = 2,
  kLot = 3,
  kShare = 4,
  kItem = 5,
  kKitLot = 8,
  kCoefficientA = 10,
  kCoefficientB = 11,
  kCoefficientC = 12,
  kCorrelation = 13,
  kMinConc = 14,
  kMaxConc = 15,
  kThreshold = 16,
  kMarker = 17,
};

constexpr int kNumericLines[] = {kCoefficientA, kCoefficientB, kCoefficientC, kMinConc, kMaxConc, kThreshold};

}  // namespace

QString PlainCurveValue(const QString& stored) {
  return IsBlockScrambled(stored) ? BlockUnscramble(stored) : stored;
}

ClinicalCurveFile ClinicalCurveFile::read(const QString& path) {
  return fromLines(NarrowText::readLines(path));
}

ClinicalCurveFile ClinicalCurveFile::fromLines(const QStringList& lines) {
  ClinicalCurveFile file;
  file.lines_ = lines.mid(0, kLinesRead);
  while (file.lines_.size() < kLinesRead) file.lines_ << QStringLiteral("0");
  return file;
}

bool ClinicalCurveFile::isValid() const {
  if (PlainCurveValue(line(kMarker)) != QLatin1String("TTR_P")) return false;
  if (!IsBlockScrambled(line(kCoefficientA))) return false;
  if (ItemOfLotCode(line(kLot)).isEmpty()) return false;
  if (!IsClinicalItem(line(kItem))) return false;
  for (int n : kNumericLines)
    if (!ParseDecimal(PlainCurveValue(line(n)))) return false;
  return true;
}

int ClinicalCurveFile::share() const { return ParseInteger(line(kShare)).value_or(1); }

CliniExamStdRow ClinicalCurveFile::toRow() const {
  CliniExamStdRow row;
  row.date = line(kDate);
  row.operatorName = line(kOperator);
  row.lot = line(kLot);
  row.item = line(kItem);
  row.kitLot = line(kKitLot);
  row.a = line(kCoefficientA);
  row.b = line(kCoefficientB);
  row.c = line(kCoefficientC);
  row.correlation = line(kCorrelation);
  row.minConc = line(kMinConc);
  row.maxConc = line(kMaxConc);
  row.threshold = line(kThreshold);
  return row;
}

}  // namespace tubalyx
