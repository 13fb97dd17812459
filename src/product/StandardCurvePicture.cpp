/*
 * Draws the standard-curve picture on a Canvas. DrawStandardCurve builds Axes from the curve's
 * Cmax and the time divisions, then draws the grid, the run's points and the curve in that order,
 * so the curve lies on top. Axes maps concentration to x over three 200-unit decades starting at
 * 10^-shift, and maps seconds to y as log2 of minutes over 400 units. Both mappings clamp their
 * results through Bounded.
 */
#include "product/StandardCurvePicture.h"

#include <algorithm>
#include <cmath>

#include "kinetics/NumberText.h"
#include "kinetics/Rounding.h"

namespace tubalyx {

namespace {

constexpr double kOriginX = 25, kOriginY = 425;
constexpr double kDecadeWidth = 200, kAxisHeight = 400;
constexpr int kDecades = 3;
constexpr int kCurveSteps = 50;
const QColor kBackground(236, 233, 216);
const QColor kMaroon(128, 0, 0);
const QColor kSilver(192, 192, 192);
const QString kFont = QStringLiteral("宋体");
constexpr double kFontHeight = 12;

// Decades shown start at 10^-k: k = 3 up to Cmax 1, 2 up to 10, 1 up to 100, else 0.
int DecadeShift(double cmax) {
  if (cmax <= 1) return 3;
  if (cmax <= 10) return 2;
  if (cmax <= 100) return 1;
  return 0;
}

// Far-off coordinates are kept finite and small enough for any paint device.
double Bounded(double v) { return std::isnan(v) ? 0 : std::clamp(v, -1e5, 1e5); }

class Axes {
 public:
  Axes(int shift, int divisions) : shift_(shift), divisions_(divisions) {}
  double x(double concentration) const {
    // Example: Cmax 0.12 gives shift 3, so C 0.01 lands (-2 + 3) x 200 = 200 units right of the
    // origin, at x 225.
    return Bounded(kOriginX + RoundHalfEvenValue((std::log10(concentration) + shift_) * kDecadeWidth));
  }
  double y(double seconds) const {
    // Example: 240 s is 4 minutes and log2 4 = 2. With 6 divisions that is 2 x 400 / 6, about 133
    // units above the origin.
    return Bounded(kOriginY - RoundHalfEvenValue(std::log2(seconds / 60) * kAxisHeight / divisions_));
  }
  double yOfDivision(int i) const { return kOriginY - RoundHalfEvenValue(i * kAxisHeight / divisions_); }
  int shift() const { return shift_; }
  int divisions() const { return divisions_; }

 private:
  int shift_;
  int divisions_;
};

void DrawGrid(Canvas& canvas, const Axes& axes) {
  const double top = kOriginY - kAxisHeight;
  canvas.setPen(kSilver);
  // Minor silver lines sit at log10 2..9 within each decade, the usual log-paper ticks.
  for (int decade = 0; decade < kDecades; ++decade)
    for (int j = 2; j <= 9; ++j) {
      const double x = kOriginX + decade * kDecadeWidth + RoundHalfEvenValue(std::log10(j) * kDecadeWidth);
      canvas.line({x, kOriginY}, {x, top});
    }
  canvas.setPen(kMaroon);
  for (int decade = 0; decade <= kDecades; ++decade) {
    const double x = kOriginX + decade * kDecadeWidth;
    canvas.line({x, kOriginY}, {x, top});
    // The boundaries are labelled 10^(decade - shift): with shift 3 they read 0.001, 0.01, 0.1 and
    // 1.
    canvas.text({20 + decade * kDecadeWidth, kOriginY + 5},
                FormatGeneral(std::pow(10.0, decade - axes.shift())));
  }
  canvas.line({kOriginX, kOriginY}, {kOriginX + kDecades * kDecadeWidth, kOriginY});
  for (int i = 1; i <= axes.divisions(); ++i) {
    const double y = axes.yOfDivision(i);
    canvas.line({kOriginX - 3, y}, {kOriginX + 3, y});
  }
  for (int i = 0; i <= axes.divisions(); ++i)
    canvas.text({2, axes.yOfDivision(i) - kFontHeight / 2}, QString::number(1LL << std::min(i, 62)));
  canvas.text({kOriginX + kDecades * kDecadeWidth - 5, kOriginY - 20}, QStringLiteral("LgC"));
  canvas.text({kOriginX + 5, 5}, QStringLiteral("LgTg (分)"));
}

void DrawPoints(Canvas& canvas, const Axes& axes, const std::vector<StandardPoint>& points) {
  canvas.setPen(kMaroon);
  for (const StandardPoint& p : points) {
    // Zero or negative values have no logarithm and are not drawn.
    if (!(p.concentration > 0 && p.onset > 0)) continue;
    const QPointF centre(axes.x(p.concentration), axes.y(p.onset));
    canvas.ellipse(QRectF(centre - QPointF(4, 4), QSizeF(8, 8)));
  }
}

void DrawCurve(Canvas& canvas, const Axes& axes, const StandardCurvePlot& plot) {
  const StandardCurve& curve = plot.curve;
  // A curve needs a positive range whose ends differ by more than one part in a million; otherwise
  // nothing is drawn.
  if (!(curve.cmin > 0 && curve.cmax > 0) || !(std::fabs(curve.cmax / curve.cmin - 1) > 1e-6)) return;
  canvas.setPen(plot.fileCurve ? QColor(Qt::blue) : QColor(Qt::red));
  const auto at = [&](double lgC) {
    const double c = std::pow(10.0, lgC);
    // lgTime gives lg T, so 10^lgTime is the onset in seconds that y expects.
    return QPointF(axes.x(c), axes.y(std::pow(10.0, curve.lgTime(c))));
  };
  const double from = std::log10(curve.cmin), to = std::log10(curve.cmax);
  // A linear curve is a straight line on log-log axes, so one segment suffices; a quadratic is
  // drawn as 50 chords.
  const int steps = curve.kind == CurveKind::Linear ? 1 : kCurveSteps;
  QPointF previous = at(from);
  for (int i = 1; i <= steps; ++i) {
    const QPointF next = at(from + (to - from) * i / steps);
    canvas.line(previous, next);
    previous = next;
  }
}

}  // namespace

int TimeDivisions(const StandardCurvePlot& plot) {
  const double minutes = plot.fileCurve ? plot.tminSeconds / 60
                                        : RoundHalfEvenValue(plot.longestOnsetSeconds / 60);
  // Example: 30 minutes gives log2 31 + 1 = 5.95, truncated to 5 divisions, labelled 1 to 32
  // minutes.
  const double s = std::trunc(std::log2(minutes + 1) + 1);
  // One division would squash the axis; none (no usable time) would divide by zero.
  if (!std::isfinite(s) || s <= 1) return 6;
  return static_cast<int>(std::min(s, 62.0));
}

void DrawStandardCurve(Canvas& canvas, const StandardCurvePlot& plot) {
  if (!plot.onPaper) canvas.fillRect(QRectF(0, 0, kStandardCurvePictureWidth, kStandardCurvePictureHeight), kBackground);
  canvas.setFont(kFont, kFontHeight);
  const Axes axes(DecadeShift(plot.curve.cmax), TimeDivisions(plot));
  DrawGrid(canvas, axes);
  if (!plot.fileCurve) DrawPoints(canvas, axes, plot.points);
  DrawCurve(canvas, axes, plot);
}

}  // namespace tubalyx
