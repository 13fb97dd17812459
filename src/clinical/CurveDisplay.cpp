#include "clinical/CurveDisplay.h"

#include <algorithm>
#include <cmath>

#include "clinical/ClinicalRun.h"
#include "clinical/CurveChoice.h"
#include "clinical/GapStroke.h"
#include "clinical/WellReadingTable.h"
#include "kinetics/NumberText.h"
#include "kinetics/ReadingGaps.h"
#include "base/Canvas.h"
#include "base/CurveColours.h"

namespace tubalyx {

namespace {

constexpr double kLeft = 30;
constexpr double kDivision = 66;
constexpr double kGridRight = 690;
constexpr int kDivisions = 10;
// The plot: 40 % at y = 500, 10 % per 70 pixels.
constexpr double kPlotBottom = 500;
constexpr double kPlotTop = 10;
constexpr double kPixelsPerPercent = 7;
// Curves start at reading 15 (the baseline); the first 2.5 minutes are drawn at 100 %.
constexpr int kFirstDrawnReading = 15;
constexpr double kLeadMinutes = 2.5;

double TimeX(double minutes, double mpd) { return kLeft + kDivision * minutes / mpd; }
double LevelY(double percent) { return kPlotBottom - kPixelsPerPercent * (percent - 40); }

void Clear(Canvas& canvas, QSize size) {
  canvas.fillRect(QRectF(0, 0, size.width(), size.height()), kCurveBackground);
}

void DrawThreshold(Canvas& canvas, double y, const QString& label) {
  canvas.setPen(kThresholdColour);
  canvas.line({kLeft, y}, {kGridRight, y});
  canvas.setPen(Qt::black);
  canvas.text({685, y - 6}, label);
}

// Draws the part of the segment a-b that lies inside the frame (between its top and the time
// axis): a curve below 40 % leaves through the axis instead of running along it.
void LineInsideFrame(Canvas& canvas, QPointF a, QPointF b) {
  const auto inside = [](double y) { return y >= kPlotTop && y <= kPlotBottom; };
  const auto crossing = [](QPointF from, QPointF to, double y) {
    const double t = (y - from.y()) / (to.y() - from.y());
    return QPointF(std::round(from.x() + t * (to.x() - from.x())), y);
  };
  const auto pullIn = [&](QPointF outside, QPointF other) {
    return crossing(outside, other, outside.y() > kPlotBottom ? kPlotBottom : kPlotTop);
  };
  if (inside(a.y()) && inside(b.y())) {
    canvas.line(a, b);
    return;
  }
  if (!inside(a.y()) && !inside(b.y())) {
    // Both ends outside: the segment can still pass through the frame from top to bottom.
    if ((a.y() < kPlotTop) == (b.y() < kPlotTop)) return;
    const QPointF top = crossing(a, b, kPlotTop), bottom = crossing(a, b, kPlotBottom);
    canvas.line(top, bottom);
    return;
  }
  if (!inside(a.y())) a = pullIn(a, b);
  if (!inside(b.y())) b = pullIn(b, a);
  if (a != b) canvas.line(a, b);  // not a point left where the curve only touches the frame
}

// The table's readings with their lost slots marked, as every measure of them takes them.
Readings MarkedReadings(const WellReadingTable& table) {
  Readings readings = Readings::fromValues(table.values());
  for (int k : table.gaps()) readings.markLost(k);
  return readings;
}

}  // namespace

QColor WellCurveColour(int well) { return TubeCurveColour(well); }

void DrawCurveAxes(Canvas& canvas, double mpd) {
  Clear(canvas, kCurvePlotSize);
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.setPen(kCurveAxisColour);
  canvas.line({kLeft, kPlotBottom}, {700, kPlotBottom});
  canvas.line({kLeft, kPlotBottom}, {kLeft, kPlotTop});
  canvas.setPen(kCurveGridColour);
  for (int i = 1; i <= 7; ++i) canvas.line({kLeft, kPlotBottom - 70 * i}, {kGridRight, kPlotBottom - 70 * i});
  for (int j = 1; j <= kDivisions; ++j) canvas.line({kLeft + kDivision * j, kPlotBottom}, {kLeft + kDivision * j, kPlotTop});
  canvas.setPen(Qt::black);
  for (int j = 1; j <= kDivisions; ++j) canvas.text({25 + kDivision * j, 505}, FormatGeneral(mpd * j));
  canvas.text({25, 505}, QStringLiteral("0"));
  canvas.text({700, 505}, QStringLiteral("分钟"));
  for (int k = 0; k <= 8; ++k) canvas.text({15, 493.0 - 70 * k}, QString::number(40 + 10 * k));
  canvas.text({35, 20}, QStringLiteral("RT%"));
  DrawThreshold(canvas, 122, QStringLiteral("94%"));
  DrawThreshold(canvas, 150, QStringLiteral("90%"));
  DrawThreshold(canvas, 185, QStringLiteral("85%"));
}

void DrawWellCurve(Canvas& canvas, int well, const WellReadingTable& readings, bool labelled, double mpd) {
  const int n = readings.count();
  const double baseline = MeasuredBaseline(MarkedReadings(readings)).value_or(0);
  if (n <= kFirstDrawnReading || baseline <= 0) return;
  canvas.setPen(WellCurveColour(well));
  QPointF last(kLeft, LevelY(100));
  QPointF next(std::round(TimeX(kLeadMinutes, mpd)), LevelY(100));
  canvas.line(last, next);
  last = next;
  const std::vector<int>& lost = readings.gaps();
  bool acrossGap = false;
  for (int k = kFirstDrawnReading; k <= n; ++k) {
    // A lost slot is no point of the curve: the next measured reading is joined by a dashed
    // stretch, and lost slots after the last measured one are not drawn at all.
    if (std::binary_search(lost.begin(), lost.end(), k)) {
      acrossGap = true;
      continue;
    }
    const double r = readings.at(k) / baseline;
    if (std::abs(r) < 1e-4) break;  // a zeroed reading ends the curve
    next = QPointF(std::round(TimeX(k * kReadingSeconds / 60.0, mpd)), std::round(LevelY(100 * r)));
    if (acrossGap)
      ForEachGapDash(last, next, [&](QPointF a, QPointF b) { LineInsideFrame(canvas, a, b); });
    else
      LineInsideFrame(canvas, last, next);
    last = next;
    acrossGap = false;
  }
  // The number stays on the frame's edge when the curve ended outside it.
  last.setY(std::clamp(last.y(), kPlotTop, kPlotBottom));
  if (labelled) canvas.text(well % 2 ? last : last - QPointF(10, 15), QString::number(well));
}

void DrawShownCurves(Canvas& canvas, const ClinicalRun& run, const CurveChoice& choice) {
  DrawCurveAxes(canvas);
  for (int w = 1; w <= kWellCount; ++w)
    if (choice.shown(w)) DrawWellCurve(canvas, w, run.well(w), choice.labelled());
}

void DrawTemperatureStrip(Canvas& canvas, const QStringList& temperatures, double mpd) {
  Clear(canvas, kTemperatureStripSize);
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.setPen(kCurveAxisColour);
  canvas.line({kLeft, 65}, {kLeft, 5});
  canvas.line({kLeft, 65}, {700, 65});
  canvas.setPen(Qt::white);
  canvas.line({kLeft, 35}, {kGridRight, 35});
  for (int i = 1; i <= kDivisions; ++i) canvas.line({kLeft + kDivision * i, 65}, {kLeft + kDivision * i, 10});
  canvas.setPen(kThresholdColour);
  canvas.line({kLeft, 25}, {kGridRight, 25});
  canvas.line({kLeft, 45}, {kGridRight, 45});
  canvas.setPen(Qt::black);
  canvas.text({15, 0}, QStringLiteral("℃"));
  canvas.text({5, 20}, QStringLiteral("37.5"));
  canvas.text({5, 40}, QStringLiteral("36.5"));
  canvas.setPen(kTemperatureColour);
  QPointF last(kLeft, 35);
  for (int q = 1; q <= temperatures.size(); ++q) {
    const int tenths = ParseInteger(temperatures[q - 1]).value_or(370);
    const QPointF next(std::trunc(TimeX(q * kReadingSeconds / 60.0, mpd)), 775 - 2 * tenths);
    canvas.line(last, next);
    last = next;
  }
}

}  // namespace tubalyx
