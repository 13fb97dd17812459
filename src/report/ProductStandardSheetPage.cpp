/*
 * Prints the standard-curve sheet: a dated heading, the run's curve picture redrawn through a
 * ScaledCanvas, then the equation, correlation, concentration range and print time below the
 * picture. Text positions go through a truncating ReportUnits. The picture's origin is converted
 * once with u(), while the picture's own coordinates are multiplied by four times the scale, which
 * gives a factor of 6 at 150 %.
 */
#include "report/ProductStandardSheetPage.h"

#include "kinetics/NumberText.h"
#include "report/ReportUnits.h"
#include "report/ScaledCanvas.h"

namespace tubalyx {

namespace {
const QString kKai = QStringLiteral("楷体_GB2312");
// The screen picture (650 x 450) four times over: 2600 x 1800 report units from (330, 500).
constexpr double kPlotLeft = 330, kPlotTop = 500, kPlotFactor = 4;
// The text block starts 150 units below the picture's bottom edge, whose height is the picture
// height times four.
constexpr double kTextTop = kPlotTop + kStandardCurvePictureHeight * kPlotFactor + 150;
}  // namespace

void DrawProductStandardSheet(Canvas& canvas, const ProductStandardSheet& s) {
  ReportUnits u(canvas, s.scalePercent, ReportUnits::Rounding::Truncate);
  canvas.setPen(Qt::black);
  u.font(QStringLiteral("宋体"), 90);
  u.text(kPlotLeft, 300, s.testDate + QStringLiteral(" 标准曲线"));
  ScaledCanvas plot(canvas, {u(kPlotLeft), u(kPlotTop)}, kPlotFactor * s.scalePercent / 100.0);
  // The plot is copied so that onPaper can be set without changing the sheet.
  StandardCurvePlot onPaper = s.plot;
  onPaper.onPaper = true;
  DrawStandardCurve(plot, onPaper);
  // The pen is set again after the picture, so the text is drawn black whatever pen the picture's
  // drawing left behind.
  canvas.setPen(Qt::black);
  u.font(kKai, 70);
  u.text(kPlotLeft, kTextTop, QStringLiteral("回归方程：") + s.equation);
  u.text(kPlotLeft, kTextTop + 100, QStringLiteral("相关系数：") + s.correlation);
  // The range joins FormatGeneral of cmin and cmax with "--".
  u.text(kPlotLeft, kTextTop + 200,
         QStringLiteral("浓度范围:") + FormatGeneral(s.plot.curve.cmin) + "--" + FormatGeneral(s.plot.curve.cmax));
  u.font(kKai, 60);
  u.text(kPlotLeft, kTextTop + 330, QStringLiteral("打印日期、时间:") + s.printedAt);
}

PageSource ProductStandardSheetPages(const ProductStandardSheet& sheet) {
  return {sheet.testDate + QStringLiteral(" 标准曲线"), 1,
          [sheet](int, Canvas& canvas) { DrawProductStandardSheet(canvas, sheet); }};
}

}  // namespace tubalyx
