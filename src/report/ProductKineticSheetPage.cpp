/*
 * Draws the printed kinetic-curve sheet. It puts the run's head and optional verdict lines at the
 * top, then the curves through DrawProductCurves using a frame built in report units, then the
 * incubator temperature trace in a strip under the plot. Every layout number goes through
 * ReportUnits with the sheet's scale percent and truncation. The plot, the curves and the strip
 * therefore scale together.
 */
#include "report/ProductKineticSheetPage.h"

#include <algorithm>
#include <optional>

#include "base/Canvas.h"
#include "kinetics/NumberText.h"
#include "report/ReportUnits.h"

namespace tubalyx {

namespace {

const QString kKai = QStringLiteral("楷体_GB2312");
// The plot origin sits at (500, 2650) with 200-unit divisions. Ten time divisions span 2000 units
// and seven transmittance divisions span 1400.
constexpr double kOriginX = 500, kOriginY = 2650, kStep = 200;
// The temperature strip under the time labels: 37.0 °C on its middle line, 0.1 °C per 10 units,
// kept inside the strip when the incubator strays further than a degree.
constexpr double kStripMiddle = 2900, kStripHalf = 100, kUnitsPerTenth = 10;

void DrawHead(ReportUnits& u, const ProductKineticSheet& s) {
  const ProductHead& h = s.head;
  u.font(kKai, 60);
  const QString texts[] = {"检验日期:" + h[HeadField::TestDate],
                           "检验员:" + h[HeadField::Operator],
                           "鲎试剂批号:" + h[HeadField::ReagentLot],
                           "检测灵敏度:" + h[HeadField::Sensitivity],
                           "反应器温度:" + h[HeadField::IncubatorTemp] + "℃",
                           "BET水批号:" + h[HeadField::WaterLot],
                           "标准内毒素批号:" + h[HeadField::StandardLot],
                           "室温:" + h[HeadField::RoomTemp] + "℃",
                           "打印日期、时间:" + s.printedAt};
  const double xs[] = {330, 1330, 2130};
  // The nine texts sit three to a row. For example, i = 4 goes to x = 1330, y = 490.
  for (int i = 0; i < 9; ++i) u.text(xs[i % 3], 400 + 90 * (i / 3), texts[i]);
  // With no verdict, the two verdict lines are left out.
  if (s.verdict.verdict.isEmpty()) return;
  // Two lines of their own under the head, above the plot's top (y = 950).
  u.text(xs[0], 670, VerdictHeadText(s.verdict));
  u.text(xs[0], 760, CriteriaHeadText(s.verdict));
}

void DrawTemperatures(Canvas& canvas, ReportUnits& u, const ProductKineticSheet& s) {
  const ProductCurveRanges& r = s.ranges;
  const double span = r.toMinutes - r.fromMinutes;
  canvas.setPen(QColor(192, 192, 192), u(3));
  // The grey middle line spans the ten time divisions and marks 37.0 °C.
  u.line(kOriginX, kStripMiddle, kOriginX + 10 * kStep, kStripMiddle);
  canvas.setPen(Qt::black);
  u.font(QStringLiteral("宋体"), 50);
  u.text(kOriginX - 330, kStripMiddle - 60, QStringLiteral("温度℃"));
  u.text(kOriginX - 330, kStripMiddle, QStringLiteral("37.0"));
  // With an empty time span, only the labels and the middle line are drawn. The x mapping divides
  // by span.
  if (span <= 0) return;
  canvas.setPen(QColor(Qt::blue), u(4));
  std::optional<QPointF> last;
  for (std::size_t q = 1; q <= s.temperatures.size(); ++q) {
    const double minutes = double(q) * s.intervalSeconds / 60;
    if (minutes < r.fromMinutes || minutes > r.toMinutes) continue;
    // Temperatures are in tenths: 372 gives (372 − 370)·10 = 20 units above the middle line. 385
    // would give 150, which is clamped to 100.
    const double offset = std::clamp((s.temperatures[q - 1] - 370) * kUnitsPerTenth, -kStripHalf, kStripHalf);
    // Uses the same time mapping as the curves. For 0..60 minutes, 30 minutes gives 500 + 1000 =
    // 1500 units, which is 2250 at 150 %.
    const QPointF point(u(kOriginX + (minutes - r.fromMinutes) * 10 * kStep / span), u(kStripMiddle - offset));
    if (last) canvas.line(*last, point);
    last = point;
  }
}

}  // namespace

void DrawProductKineticSheet(Canvas& canvas, const ProductKineticSheet& s) {
  ReportUnits u(canvas, s.scalePercent, ReportUnits::Rounding::Truncate);
  canvas.setPen(Qt::black);
  DrawHead(u, s);
  CurvePlotFrame frame;
  frame.origin = {u(kOriginX), u(kOriginY)};
  frame.timeStep = frame.percentStep = u(kStep);
  // The axes run past the last division: 2150 against 2000 for time and 1700 against 1400 for
  // transmittance.
  frame.timeAxis = u(2150);
  frame.percentAxis = u(1700);
  frame.fontHeight = u(60);
  frame.screen = false;
  std::vector<PlottedTube> tubes;
  tubes.reserve(s.tubes.size());
  // PlottedTube points into s.tubes, so the pointers are used only while s is in use within this
  // call.
  for (const KineticSheetTube& t : s.tubes) tubes.push_back({t.tube, t.excluded, &t.readings});
  DrawProductCurves(canvas, s.ranges, tubes, s.intervalSeconds, frame);
  DrawTemperatures(canvas, u, s);
}

PageSource ProductKineticSheetPages(const ProductKineticSheet& sheet) {
  // The lambda copies the sheet, so the PageSource can be drawn after the caller's sheet is gone.
  // There is one page, so the page number is ignored.
  return {QStringLiteral("动态曲线"), 1, [sheet](int, Canvas& canvas) { DrawProductKineticSheet(canvas, sheet); }};
}

}  // namespace tubalyx
