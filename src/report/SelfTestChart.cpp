/*
 * Draws the self-test chart in fixed pixel units inside 592 × 234. It paints a grey background, a
 * blue frame, and maroon axes with arrowheads. It adds ticks every 12 px along the time axis, with
 * red labelled ticks every 120 px, and reference lines for 37.0, 37.5 and 36.5 °C. The
 * temperatures then follow as one blue polyline. Any other size comes from the canvas it is drawn
 * on, such as a ScaledCanvas.
 */
#include "report/SelfTestChart.h"

#include <QColor>

#include "base/Canvas.h"

namespace tubalyx {

namespace {

const QColor kMaroon{128, 0, 0};
// x 115 is time 0 and y 160 is the time axis.
constexpr double kOriginX = 115, kOriginY = 160;

void Axes(Canvas& canvas) {
  canvas.fillRect(QRectF(QPointF(0, 0), kSelfTestChartSize), QColor(224, 224, 224));
  canvas.setFont(QStringLiteral("宋体"), 9);
  canvas.setPen(Qt::blue);
  canvas.line({50, 20}, {542, 20});
  canvas.line({542, 20}, {542, 214});
  canvas.line({542, 214}, {50, 214});
  canvas.line({50, 214}, {50, 20});
  canvas.setPen(kMaroon);
  canvas.line({kOriginX, kOriginY}, {492, kOriginY});
  canvas.line({492, kOriginY}, {484, kOriginY - 4});
  canvas.line({492, kOriginY}, {484, kOriginY + 4});
  canvas.line({kOriginX, kOriginY}, {kOriginX, 50});
  canvas.line({kOriginX, 50}, {kOriginX - 4, 58});
  canvas.line({kOriginX, 50}, {kOriginX + 4, 58});
  canvas.line({kOriginX - 4, 60}, {kOriginX, 60});
  canvas.setPen(Qt::black);
  // Thirty small ticks 12 px apart reach x 475. The red ticks at 120, 240 and 360 px are labelled
  // 600, 1200 and 1800, so the axis runs at 5 s per pixel.
  for (int i = 1; i <= 30; ++i) canvas.line({kOriginX + 12 * i, kOriginY}, {kOriginX + 12 * i, kOriginY - 3});
  canvas.setPen(Qt::red);
  for (int i = 1; i <= 3; ++i) {
    canvas.line({kOriginX + 120 * i, kOriginY}, {kOriginX + 120 * i, kOriginY - 6});
    canvas.text({kOriginX + 120 * i - 12, kOriginY + 4}, QString::number(600 * i));
  }
  canvas.setPen(Qt::black);
  canvas.text({kOriginX - 4, kOriginY + 4}, QStringLiteral("0"));
  canvas.text({496, kOriginY - 6}, QStringLiteral("s"));
  canvas.text({kOriginX - 20, 42}, QStringLiteral("℃"));
  canvas.setPen(QColor(0, 255, 255));
  // The 37.0 line is at y 90, with 37.5 and 36.5 at 75 and 105: 15 px per half degree.
  canvas.line({kOriginX, 90}, {479, 90});
  canvas.text({75, 84}, QStringLiteral("37.0"));
  canvas.setPen(Qt::red);
  canvas.line({kOriginX, 75}, {479, 75});
  canvas.line({kOriginX, 105}, {479, 105});
  canvas.text({75, 69}, QStringLiteral("37.5"));
  canvas.text({75, 99}, QStringLiteral("36.5"));
}

}  // namespace

void DrawSelfTestChart(Canvas& canvas, const std::vector<int>& temperatures, int pixelsPerCycle) {
  Axes(canvas);
  canvas.setPen(Qt::blue);
  // The polyline starts at time 0 on the 37.0 line.
  QPointF last(kOriginX, 90);
  for (size_t i = 0; i < temperatures.size(); ++i) {
    // y = 1200 − 3 × tenths: 370 maps to 90 and 375 to 75, which matches the reference lines.
    // Cycle i sits at x 115 + (i + 1) × pixelsPerCycle. Nothing is clipped, so 300 (30.0 °C) maps
    // to y 300, below the chart's bottom edge.
    const QPointF next(kOriginX + pixelsPerCycle * double(i + 1), 1200 - 3.0 * temperatures[i]);
    canvas.line(last, next);
    last = next;
  }
}

}  // namespace tubalyx
