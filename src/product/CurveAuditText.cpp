#include "product/CurveAuditText.h"

#include <QDir>
#include <QFileInfo>

#include "base/NarrowText.h"
#include "product/CurveFile.h"

namespace tubalyx {

namespace {

// Twelve significant digits, so coefficients are not cut to the default six digits.
QString Number(double value) { return QString::number(value, 'g', 12); }

// Line numbers are 1-based; a line past the end reads as empty.
QString Line(const QStringList& lines, int n) { return n <= lines.size() ? lines[n - 1].trimmed() : QString(); }

}  // namespace

QString CurveFileRecordKey(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString CurveValuesText(const StandardCurve& curve, const std::vector<StandardPointText>& points) {
  QString text = QStringLiteral("a=%1 b=%2").arg(Number(curve.a), Number(curve.b));
  if (curve.kind == CurveKind::Quadratic) text += QStringLiteral(" c=") + Number(curve.c);
  text += QStringLiteral(" r=%1 浓度%2–%3").arg(Number(curve.r), Number(curve.cmin), Number(curve.cmax));
  QStringList pairs;
  for (const StandardPointText& p : points) pairs << p.concentration + QLatin1Char(':') + p.onset;
  if (!pairs.isEmpty()) text += QStringLiteral(" 标准点 ") + pairs.join(QStringLiteral(", "));
  return text;
}

QString CurveFileValuesText(const QStringList& lines) {
  const QString lot = QStringLiteral("试剂批号 %1 标准品批号 %2 ").arg(Line(lines, 3), Line(lines, 5));
  const std::optional<LoadedCurve> loaded = ParseCurveLines(lines);
  if (!loaded) return lot + QStringLiteral("系数行 %1/%2/%3").arg(Line(lines, 10), Line(lines, 11), Line(lines, 12));
  return lot + CurveValuesText(loaded->curve, loaded->points);
}

QString ExistingCurveFileText(const QString& path) {
  if (!QFileInfo(path).isFile()) return {};
  return CurveFileValuesText(NarrowText::readLines(path, nullptr, nullptr, kSmallFileCap));
}

}  // namespace tubalyx
