/*
 * Writes a run's standard curve as a file of one value per line and reads such files back into a
 * LoadedCurve. CurveFileLines sets the positions of the head, coefficients, range, threshold,
 * marker, count and point pairs, and ParseCurveLines reads those same positions through
 * CurveLines, which caps the line count, restores scrambled numeric lines and supplies "0" for
 * missing ones. ReadCurveFile only adds reading the file and its error text.
 */
#include "product/CurveFile.h"

#include <QFile>
#include <cmath>

#include "base/NarrowText.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

constexpr int kMaxLines = 128;
const QString kLinearMarker = QStringLiteral("TTR");
const QString kQuadraticMarker = QStringLiteral("TTR_P");
const QString kThresholdText = QStringLiteral("95");

// Line n (1-based) of at most 128 lines; missing lines read as "0".
class CurveLines {
 public:
  explicit CurveLines(QStringList lines) : lines_(std::move(lines)) {
    if (lines_.size() > kMaxLines) lines_ = lines_.mid(0, kMaxLines);
    for (int n = 10; n <= 17 && n <= lines_.size(); ++n)
      if (IsBlockScrambled(lines_[n - 1])) lines_[n - 1] = BlockUnscramble(lines_[n - 1]);
  }
  // n is 1-based; a number past the end reads as "0", so a truncated file's missing coefficient
  // lines parse as zero rather than as an error.
  QString at(int n) const { return n <= lines_.size() ? lines_[n - 1] : QStringLiteral("0"); }
  int count() const { return lines_.size(); }

 private:
  QStringList lines_;
};

// Mean onset of the points whose concentration matches within 1e-6, skipping points with either
// text not a number: points (0.5, 400), (0.5, 420), (5, 200) give 410 at 0.5 and 0 at 1.
double MeanOnsetAt(const std::vector<StandardPointText>& points, double concentration) {
  double sum = 0;
  int count = 0;
  for (const StandardPointText& point : points) {
    const std::optional<double> c = ParseDecimal(point.concentration);
    const std::optional<double> t = ParseDecimal(point.onset);
    if (!c || !t || std::fabs(*c - concentration) >= 1e-6) continue;
    sum += *t;
    ++count;
  }
  return count ? sum / count : 0;
}

// One value per line: a line break inside a head text would shift every later line.
QString OneLine(QString text) {
  for (QChar& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

}  // namespace

QStringList CurveFileLines(const CurveFileHead& head, const StandardCurve& curve,
                           const std::vector<StandardPointText>& points) {
  QStringList lines;
  for (const QString& text : head.lines) lines << OneLine(text);
  const bool quadratic = curve.kind == CurveKind::Quadratic;
  lines << FormatGeneral(curve.a) << FormatGeneral(curve.b);
  if (quadratic) lines << FormatGeneral(curve.c);
  lines << FormatGeneral(curve.r) << FormatGeneral(curve.cmin) << FormatGeneral(curve.cmax)
        << kThresholdText << (quadratic ? kQuadraticMarker : kLinearMarker)
        << QString::number(points.size());
  for (const StandardPointText& point : points)
    lines << OneLine(point.concentration) << OneLine(point.onset);
  return lines;
}

bool WriteCurveFile(const QString& path, const CurveFileHead& head, const StandardCurve& curve,
                    const std::vector<StandardPointText>& points, QString* error) {
  return NarrowText::writeLines(path, CurveFileLines(head, curve, points), error);
}

// "R1" and "S2" give "R1_S2_L.std" for a linear curve and "R1_S2.std" for a quadratic one.
QString CurveFileName(const QString& reagentLot, const QString& standardLot, CurveKind kind) {
  return reagentLot + QLatin1Char('_') + standardLot +
         (kind == CurveKind::Linear ? QStringLiteral("_L.std") : QStringLiteral(".std"));
}

std::optional<LoadedCurve> ParseCurveLines(const QStringList& raw, QString* error) {
  const CurveLines lines(raw);
  LoadedCurve loaded;
  const bool quadratic = lines.at(17) == kQuadraticMarker;
  loaded.hasMarker = quadratic || lines.at(16) == kLinearMarker;
  loaded.curve.kind = quadratic ? CurveKind::Quadratic : CurveKind::Linear;
  // Linear: a b r Cmin Cmax on lines 10-14; quadratic: a b c r Cmin Cmax on lines 10-15.
  StandardCurve& c = loaded.curve;
  const std::vector<std::pair<int, double*>> numbers =
      quadratic ? std::vector<std::pair<int, double*>>{{10, &c.a}, {11, &c.b}, {12, &c.c},
                                                       {13, &c.r}, {14, &c.cmin}, {15, &c.cmax}}
                : std::vector<std::pair<int, double*>>{
                      {10, &c.a}, {11, &c.b}, {12, &c.r}, {13, &c.cmin}, {14, &c.cmax}};
  for (const auto& [line, target] : numbers) {
    const std::optional<double> value = ParseDecimal(lines.at(line));
    if (!value) {
      if (error) *error = kCurveFileError;
      return std::nullopt;
    }
    *target = *value;
  }
  const int cminLine = quadratic ? 14 : 13;
  loaded.cminText = lines.at(cminLine);
  loaded.cmaxText = lines.at(cminLine + 1);
  loaded.thresholdText = lines.at(16);
  // The count line is not used: pairs are read while both lines of a pair exist, until a
  // concentration line reads "0".
  for (int n = quadratic ? 19 : 18; n + 1 <= lines.count(); n += 2) {
    if (lines.at(n) == QStringLiteral("0")) break;
    loaded.points.push_back({lines.at(n), lines.at(n + 1)});
  }
  loaded.tmin = MeanOnsetAt(loaded.points, loaded.curve.cmin);
  loaded.tmax = MeanOnsetAt(loaded.points, loaded.curve.cmax);
  return loaded;
}

std::optional<LoadedCurve> ReadCurveFile(const QString& path, QString* error) {
  bool ok = false;
  QString unreadable;
  const QStringList lines = NarrowText::readLines(path, &ok, &unreadable, kSmallFileCap);
  if (!ok) {
    // With no reason from readLines the message is the path followed by "不存在".
    if (error) *error = unreadable.isEmpty() ? QStringLiteral("%1不存在").arg(path) : unreadable;
    return std::nullopt;
  }
  return ParseCurveLines(lines, error);
}

}  // namespace tubalyx
