/*
 * Draws a run's live curves onto a Canvas in fixed pixel coordinates, with the time origin at (30,
 * 500). Time maps onto ten 66-pixel divisions spanning the detection minutes. Relative readings
 * map from 40 % at the bottom to 110 % at the top, and the temperature is drawn in a separate
 * strip. Each axes function clears its area, so it must run before the curves drawn on that area.
 */
#include "product/LiveCurvePicture.h"

#include <QColor>
#include <cmath>

#include "kinetics/NumberText.h"
#include "base/Canvas.h"
#include "base/CurveColours.h"

namespace tubalyx {

namespace {

const QColor kBackground{236, 233, 216};
const QColor kMaroon{128, 0, 0};
const QColor kSilver{192, 192, 192};
const QString kFont = QStringLiteral("宋体");
constexpr double kLeft = 30, kBottom = 500, kDivision = 66;

// Example: with 60 minutes, 360 s is one tenth of the span, giving 30 + 66 = 96; the full span
// ends at 690.
double X(double seconds, int minutes) { return kLeft + kDivision * (seconds / 60.0) / (minutes / 10.0); }
// Example: a relative value of 1.0 gives 80, 0.95 gives 115 (the red line) and 0.4 gives 500, the
// axis.
double Y(double relative) { return kBottom - (100 * relative - 40) * 70 / 10; }

}  // namespace

void DrawLiveCurveAxes(Canvas& canvas, int minutes) {
  canvas.fillRect(QRectF(QPointF(0, 0), kLivePlotSize), kBackground);
  canvas.setFont(kFont, 9);
  canvas.setPen(kMaroon);
  canvas.line({kLeft, kBottom}, {kLeft, 10});
  canvas.line({kLeft, kBottom}, {700, kBottom});
  canvas.setPen(kSilver);
  for (int i = 1; i <= 10; ++i) canvas.line({kLeft + kDivision * i, kBottom}, {kLeft + kDivision * i, 10});
  for (int i = 1; i <= 7; ++i) canvas.line({kLeft, kBottom - 70 * i}, {690, kBottom - 70 * i});
  canvas.setPen(Qt::black);
  for (int i = 1; i <= 10; ++i) canvas.text({25 + kDivision * i, 505}, FormatGeneral(minutes / 10.0 * i));
  canvas.text({25, 505}, QStringLiteral("0"));
  canvas.text({700, 505}, QStringLiteral("分钟"));
  for (int i = 1; i <= 7; ++i) canvas.text({15, 493.0 - 70 * i}, QString::number(40 + 10 * i));
  canvas.text({35, 20}, QStringLiteral("RT%"));
  canvas.setPen(Qt::red);
  canvas.line({kLeft, 114}, {690, 114});
  // Two adjacent lines at 114 and 115 draw the 95 % line two pixels thick.
  canvas.line({kLeft, 115}, {690, 115});
  canvas.text({685, 109}, QStringLiteral("95%"));
}

void DrawLiveCurve(Canvas& canvas, int tube, const std::vector<int>& readings, int minutes, int interval,
                   bool labelled) {
  const int n = int(readings.size());
  // The baseline is the mean of the 13th to 15th readings, so at least 16 are needed; a baseline
  // that is not positive draws nothing.
  if (n <= 15) return;
  const double baseline = (readings[12] + readings[13] + readings[14]) / 3.0;
  if (baseline <= 0) return;
  canvas.setPen(TubeCurveColour(tube));
  // The segment up to 15 intervals is drawn flat at 100 %.
  QPointF last(kLeft, Y(1.0));
  QPointF next(X(15.0 * interval, minutes), Y(1.0));
  canvas.line(last, next);
  last = next;
  for (int p = 15; p <= n - 1; ++p) {
    // Point p plots readings[p-1] at p intervals; the loop stops at n-1, so the final reading is
    // never drawn.
    const double relative = readings[size_t(p - 1)] / baseline;
    // A relative value near zero ends the curve.
    if (std::abs(relative) < 1e-4) break;
    next = QPointF(X(double(p) * interval, minutes), Y(relative));
    canvas.line(last, next);
    last = next;
  }
  // Odd tubes are labelled at the end point, even tubes 10 px to the left and 15 px up.
  if (labelled) canvas.text(tube % 2 ? last : last - QPointF(10, 15), QString::number(tube));
}

void DrawLiveTemperature(Canvas& canvas, const QStringList& temperatures, int minutes, int interval) {
  canvas.fillRect(QRectF(QPointF(0, 0), kLiveStripSize), kBackground);
  canvas.setFont(kFont, 9);
  canvas.setPen(kMaroon);
  canvas.line({kLeft, 65}, {kLeft, 5});
  canvas.line({kLeft, 65}, {700, 65});
  canvas.setPen(Qt::white);
  canvas.line({kLeft, 35}, {690, 35});
  for (int i = 1; i <= 10; ++i) canvas.line({kLeft + kDivision * i, 65}, {kLeft + kDivision * i, 5});
  canvas.setPen(Qt::red);
  canvas.line({kLeft, 25}, {690, 25});
  canvas.line({kLeft, 45}, {690, 45});
  canvas.setPen(Qt::black);
  canvas.text({15, 0}, QStringLiteral("℃"));
  canvas.text({5, 20}, QStringLiteral("37.5"));
  canvas.text({5, 40}, QStringLiteral("36.5"));
  canvas.setPen(Qt::blue);
  QPointF last(kLeft, 35);
  for (int j = 1; j <= temperatures.size(); ++j) {
    // A value that does not parse is drawn as 370.
    const int value = ParseInteger(temperatures[j - 1]).value_or(370);
    // Example: 370 gives y = 35, the centre line; 375 gives 25 (labelled 37.5) and 365 gives 45
    // (labelled 36.5).
    const QPointF next(std::trunc(X(double(j) * interval, minutes)), 775 - 2.0 * value);
    canvas.line(last, next);
    last = next;
  }
}

}  // namespace tubalyx
