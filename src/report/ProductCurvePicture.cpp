#include "report/ProductCurvePicture.h"

#include <QColor>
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
constexpr double kLeft = 20, kBottom = 500, kWidth = 700, kHeight = 490;

// The product analysis keeps the shared colours but for the last three tubes of every sixteen.
QColor PenOf(int tube) {
  switch (tube % 16) {
    case 13: return QColor(0, 0, 0);
    case 14: return QColor(0, 102, 204);
    case 15: return QColor(0, 84, 227);
    default: return TubeCurveColour(tube);
  }
}

void DrawAxes(Canvas& canvas, const ProductCurveRanges& r) {
  canvas.fillRect(QRectF(0, 0, kProductCurvePlotSize.width(), kProductCurvePlotSize.height()), kBackground);
  canvas.setFont(QStringLiteral("宋体"), 11);
  for (int i = 0; i <= 10; ++i) {
    const double x = kLeft + 70 * i;
    canvas.setPen(kSilver);
    if (i > 0) canvas.line({x, kBottom}, {x, kBottom - kHeight});
    canvas.setPen(Qt::black);
    canvas.text({x - 8, kBottom + 4}, FormatFixed(r.fromMinutes + (r.toMinutes - r.fromMinutes) * i / 10, 1));
  }
  for (int i = 0; i <= 7; ++i) {
    const double y = kBottom - 70 * i;
    canvas.setPen(kSilver);
    if (i > 0) canvas.line({kLeft, y}, {kLeft + kWidth, y});
    canvas.setPen(Qt::black);
    canvas.text({0, y - 14}, FormatFixed(r.lowPercent + (r.highPercent - r.lowPercent) * i / 7, 1));
  }
  canvas.setPen(kMaroon);
  canvas.line({kLeft, kBottom}, {kLeft, kBottom - kHeight});
  canvas.line({kLeft, kBottom}, {kLeft + kWidth, kBottom});
  canvas.text({kLeft + 15, 2}, QStringLiteral("RT%"));
  canvas.text({kLeft + kWidth - 20, kBottom - 18}, QStringLiteral("分钟"));
}

}  // namespace

void DrawProductCurves(Canvas& canvas, const ProductCurveRanges& r, const std::vector<PlottedTube>& tubes,
                        int intervalSeconds) {
  DrawAxes(canvas, r);
  const double span = r.toMinutes - r.fromMinutes, depth = r.highPercent - r.lowPercent;
  if (span <= 0 || depth <= 0) return;
  auto x = [&](double minutes) { return kLeft + (minutes - r.fromMinutes) * kWidth / span; };
  auto y = [&](double fraction) { return kBottom - (100 * fraction - r.lowPercent) * kHeight / depth; };
  for (const PlottedTube& t : tubes) {
    const std::vector<double>& readings = *t.readings;
    if (readings.size() < 16) continue;
    const double baseline = (readings[12] + readings[13] + readings[14]) / 3;
    if (baseline == 0) continue;
    canvas.setPen(t.excluded ? QColor(211, 211, 211) : PenOf(t.tube));
    std::optional<QPointF> last;
    for (std::size_t k = 1; k <= readings.size(); ++k) {
      const double minutes = double(k) * intervalSeconds / 60;
      if (minutes < r.fromMinutes || minutes > r.toMinutes) {
        last.reset();
        continue;
      }
      const double fraction = k <= 12 ? 1.0 : readings[k - 1] / baseline;
      const QPointF point(x(minutes), y(fraction));
      if (last) canvas.line(*last, point);
      last = point;
    }
  }
}

}  // namespace tubalyx
