/*
 * Draws the product-run curves on any Canvas. DrawAxes lays down the silver grid, the tick labels
 * and the maroon axes. DrawProductCurves then maps each tube's readings into the ranges and joins
 * consecutive points with lines. The frame's screen flag chooses between the screen layout
 * (background fill, fixed pixel offsets) and the printed layout (offsets in font heights). Each
 * reading is plotted as a fraction of its tube's baseline, which is the mean of readings 13 to 15.
 */
#include "report/ProductCurvePicture.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <optional>

#include "kinetics/NumberText.h"
#include "base/Canvas.h"
#include "base/CurveColours.h"

namespace tubalyx {

namespace {

const QColor kBackground{236, 233, 216};
const QColor kMaroon{128, 0, 0};
const QColor kSilver{192, 192, 192};
constexpr int kTimeDivisions = 10, kPercentDivisions = 7;

// The product analysis keeps the shared colours but for the last three tubes of every sixteen.
QColor PenOf(int tube) {
  // Tube 29 gives 29 % 16 = 13, so it is drawn in black.
  switch (tube % 16) {
    case 13: return QColor(0, 0, 0);
    case 14: return QColor(0, 102, 204);
    case 15: return QColor(0, 84, 227);
    default: return TubeCurveColour(tube);
  }
}

void DrawAxes(Canvas& canvas, const ProductCurveRanges& r, const CurvePlotFrame& f) {
  const double left = f.origin.x(), bottom = f.origin.y(), h = f.fontHeight;
  // Fills the whole fixed plot size, not just the grid.
  if (f.screen) canvas.fillRect(QRectF(0, 0, kProductCurvePlotSize.width(), kProductCurvePlotSize.height()), kBackground);
  canvas.setFont(QStringLiteral("宋体"), h);
  for (int i = 0; i <= kTimeDivisions; ++i) {
    const double x = left + f.timeStep * i;
    canvas.setPen(kSilver);
    // The i = 0 line is skipped because the maroon axis is drawn there later.
    if (i > 0) canvas.line({x, bottom}, {x, bottom - f.percentStep * kPercentDivisions});
    canvas.setPen(Qt::black);
    // Label i is the linear step across the range: for 0..60 minutes, i = 3 gives 18.0.
    canvas.text(f.screen ? QPointF(x - 8, bottom + 4) : QPointF(x - 0.7 * h, bottom + 0.4 * h),
                FormatFixed(r.fromMinutes + (r.toMinutes - r.fromMinutes) * i / kTimeDivisions, 1));
  }
  for (int i = 0; i <= kPercentDivisions; ++i) {
    const double y = bottom - f.percentStep * i;
    canvas.setPen(kSilver);
    if (i > 0) canvas.line({left, y}, {left + f.timeStep * kTimeDivisions, y});
    canvas.setPen(Qt::black);
    // For 40..110 %, i = 2 gives 40 + 70·2/7 = 60.0.
    canvas.text({f.screen ? 0 : left - 2.6 * h, y - (f.screen ? 14 : 0.6 * h)},
                FormatFixed(r.lowPercent + (r.highPercent - r.lowPercent) * i / kPercentDivisions, 1));
  }
  // The axes come after the grid, so they lie on top of it.
  canvas.setPen(kMaroon);
  canvas.line({left, bottom}, {left, bottom - f.percentAxis});
  canvas.line({left, bottom}, {left + f.timeAxis, bottom});
  if (f.screen) {
    canvas.text({left + 15, 2}, QStringLiteral("RT%"));
    canvas.text({left + f.timeAxis - 20, bottom - 18}, QStringLiteral("分钟"));
  } else {
    canvas.text({left + 0.5 * h, bottom - f.percentAxis}, QStringLiteral("透光率％"));
    canvas.text({left + f.timeAxis + 0.2 * h, bottom - 0.5 * h}, QStringLiteral("分钟"));
  }
}

}  // namespace

void DrawProductCurves(Canvas& canvas, const ProductCurveRanges& r, const std::vector<PlottedTube>& tubes,
                       int intervalSeconds, const CurvePlotFrame& f) {
  DrawAxes(canvas, r, f);
  const double span = r.toMinutes - r.fromMinutes, depth = r.highPercent - r.lowPercent;
  // An empty or inverted range leaves the axes only. The mappings below divide by span and depth.
  if (span <= 0 || depth <= 0) return;
  const double width = f.timeStep * kTimeDivisions, height = f.percentStep * kPercentDivisions;
  // With the default frame (width 700, span 0..60), 30 minutes maps to x = 20 + 350 = 370.
  auto x = [&](double minutes) { return f.origin.x() + (minutes - r.fromMinutes) * width / span; };
  // Readings outside the transmittance range run along its edge rather than over the labels.
  auto y = [&](double fraction) {
    // A fraction of 1.2 is 120 %, which is clamped to 110 and gives y = 500 − 490 = 10, the top of
    // the grid.
    return f.origin.y() - (std::clamp(100 * fraction, r.lowPercent, r.highPercent) - r.lowPercent) * height / depth;
  };
  for (const PlottedTube& t : tubes) {
    const std::vector<double>& readings = *t.readings;
    // The baseline reads indices 12..14 and the first twelve readings are plotted flat, so shorter
    // series are skipped.
    if (readings.size() < 16) continue;
    const double baseline = (readings[12] + readings[13] + readings[14]) / 3;
    // A zero baseline is skipped because every point divides by it.
    if (baseline == 0) continue;
    // Printed lines get one twelfth of the font height as their width.
    canvas.setPen(t.excluded ? QColor(211, 211, 211) : PenOf(t.tube), f.screen ? 1 : f.fontHeight / 12);
    std::optional<QPointF> last;
    // k is 1-based: reading k falls at k × interval seconds. At 10 s, reading 6 falls at 1.0
    // minute.
    for (std::size_t k = 1; k <= readings.size(); ++k) {
      const double minutes = double(k) * intervalSeconds / 60;
      if (minutes < r.fromMinutes || minutes > r.toMinutes) {
        // Resetting means the first point back inside the range starts a new line instead of
        // joining an earlier point.
        last.reset();
        continue;
      }
      // Readings 1–12 are drawn at 100 %, the baseline level.
      const double fraction = k <= 12 ? 1.0 : readings[k - 1] / baseline;
      const QPointF point(x(minutes), y(fraction));
      if (last) canvas.line(*last, point);
      last = point;
    }
  }
}

}  // namespace tubalyx
