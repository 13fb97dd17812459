/*
 * Holds a clinical curve file as a fixed list of kLinesRead lines and maps fixed line numbers to
 * curve fields. read caps the file size and decodes each raw line in the narrow code page, while
 * fromLines takes lines already split. problem() checks the lines in a set order and reports only
 * the first failure. toRow copies the texts still scrambled; PlainCurveValue unscrambles only
 * where a number has to be read.
 */
#include "curves/ClinicalCurveFile.h"

#include "base/CappedRead.h"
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

// The correlation line is not in this list, so problem() never requires it to be numeric.
constexpr int kNumericLines[] = {kCoefficientA, kCoefficientB, kCoefficientC, kMinConc, kMaxConc, kThreshold};

}  // namespace

QString PlainCurveValue(const QString& stored) {
  return IsBlockScrambled(stored) ? BlockUnscramble(stored) : stored;
}

ClinicalCurveFile ClinicalCurveFile::read(const QString& path) {
  ClinicalCurveFile file;
  QByteArray content;
  QStringList lines;
  if (ReadCappedFile(path, kMaxFileBytes, &content, &file.unreadable_))
    for (const QByteArray& line : NarrowText::splitRawLines(content)) lines << NarrowText::decode(line);
  file.setLines(lines);
  return file;
}

ClinicalCurveFile ClinicalCurveFile::fromLines(const QStringList& lines) {
  ClinicalCurveFile file;
  file.setLines(lines);
  return file;
}

void ClinicalCurveFile::setLines(const QStringList& lines) {
  // Dropping extra lines and padding short input keeps line(n) valid for every n from 1 to
  // kLinesRead.
  lines_ = lines.mid(0, kLinesRead);
  while (lines_.size() < kLinesRead) lines_ << QStringLiteral("0");
}

QString ClinicalCurveFile::problem() const {
  if (!unreadable_.isEmpty()) return unreadable_;
  // The read error is checked first because an unreadable file holds only "0" lines and would
  // otherwise be reported as a wrong marker.
  if (PlainCurveValue(line(kMarker)) != QLatin1String("TTR_P")) return QStringLiteral("第17行不是曲线类型“TTR_P”");
  if (!IsBlockScrambled(line(kCoefficientA))) return QStringLiteral("第10行系数a不是加密形式");
  if (ItemOfLotCode(line(kLot)).isEmpty()) return QStringLiteral("第3行试剂批号无法识别");
  if (!IsClinicalItem(line(kItem))) return QStringLiteral("第5行检测项目“%1”无法识别").arg(line(kItem).left(20));
  for (int n : kNumericLines)
    if (!ParseDecimal(PlainCurveValue(line(n)))) return QStringLiteral("第%1行不是数字").arg(n);
  return QString();
}

// Any line ParseInteger rejects still counts 1 toward its lot's total.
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
