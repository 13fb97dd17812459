#include "clinical/QcChartDrawing.h"

#include <cmath>

#include "base/Canvas.h"
#include "base/CurveColours.h"
#include "clinical/QcChartRules.h"
#include "report/PrintScale.h"

namespace tubalyx {

namespace {

constexpr double kSdStep = 35;
constexpr double kDayStep = 24;

// Grid and points share their geometry between screen and paper; only the origin, the
// scale, the pens and the labels differ.
struct ChartFrame {
  double originX;
  double originY;
  PrintScale s;
  QPointF at(double x, double y) const { return {s(x), s(y)}; }
};

void drawPoints(Canvas& canvas, const ChartFrame& f, const QcChartData& chart) {
  canvas.setPen(Qt::black, 1);
  QPointF previous;
  bool first = true;
  for (int day = 1; day <= 31; ++day) {
    const double value = chart.daily[day - 1];
    if (value == 0) continue;
    const double x = f.originX + kDayStep * (day - 1);
    const double y = QcPointY(value, chart.target, chart.sd, f.originY);
    canvas.ellipse(QRectF(f.at(x - 3, y - 3), f.at(x + 3, y + 3)));
    if (!first) canvas.line(previous, f.at(x, y));
    previous = f.at(x, y);
    first = false;
  }
}

void drawDayLines(Canvas& canvas, const ChartFrame& f, double labelDx) {
  for (int j = 1; j <= 30; ++j) {
    const double x = f.originX + kDayStep * j;
    canvas.line(f.at(x, f.originY), f.at(x, f.originY - 280));
    canvas.text(f.at(x + labelDx, f.originY + 5), QString::number(j + 1));
  }
}

QColor MarkColour(bool rejection) { return rejection ? QColor(Qt::red) : QColor(184, 134, 11); }

// Each point that breaks a rule: filled in red (rejection) or gold (warning), the rules' names
// above it.
void drawRuleMarks(Canvas& canvas, const ChartFrame& f, const QcChartData& chart, double fontHeight) {
  for (const QcDayMark& mark : QcChartMarks(chart)) {
    const double x = f.originX + kDayStep * (mark.day - 1);
    const double y = QcPointY(chart.daily[mark.day - 1], chart.target, chart.sd, f.originY);
    canvas.fillRect(QRectF(f.at(x - 3, y - 3), f.at(x + 3, y + 3)), MarkColour(mark.rejection));
    canvas.setPen(MarkColour(mark.rejection), 1);
    canvas.setFont(kCurveFont, fontHeight);
    canvas.text(f.at(x - 10, y - 18), mark.rules);
  }
  canvas.setPen(Qt::black, 1);
}

// The rules broken this month, under the printed chart; at most kListedLines, then a count.
void drawRuleList(Canvas& canvas, const ChartFrame& f, const QcChartData& chart) {
  constexpr int kListedLines = 14;
  const QStringList lines = QcRuleLines(chart);
  canvas.setFont("楷体_GB2312", f.s(14));
  canvas.setPen(Qt::black, 1);
  canvas.text(f.at(115, 655), "质控规则 (Westgard):");
  for (int i = 0; i < lines.size() && i < kListedLines; ++i) canvas.text(f.at(135, 677 + 20 * i), lines[i]);
  if (lines.size() > kListedLines)
    canvas.text(f.at(135, 677 + 20 * kListedLines), QStringLiteral("… 另有%1条").arg(lines.size() - kListedLines));
}

QColor screenLineColour(int k) {
  if (k == 1 || k == 7) return Qt::red;
  if (k == 2 || k == 6) return QColor(255, 215, 0);
  return kCurveGridColour;
}

void drawScreenGrid(Canvas& canvas, const ChartFrame& f) {
  static const char* const labels[] = {"  -3sd", "  -2sd", "   -sd", "     x", "   +sd", "  +2sd", "  +3sd"};
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.setPen(kCurveGridColour, 1);
  canvas.line({55, 320}, {55, 40});
  canvas.line({55, 320}, {775, 320});
  for (int k = 1; k <= 8; ++k) {
    const bool wide = k == 1 || k == 2 || k == 4 || k == 6 || k == 7;
    canvas.setPen(screenLineColour(k), wide ? 2 : 1);
    canvas.line({55, 320 - kSdStep * k}, {775, 320 - kSdStep * k});
  }
  canvas.setPen(kCurveGridColour, 1);
  drawDayLines(canvas, f, -5);
  canvas.setPen(Qt::black, 1);
  for (int k = 1; k <= 7; ++k) canvas.text({15, 313 - kSdStep * k}, labels[k - 1]);
  canvas.text({785, 324}, "(天)");
}

void drawPrintGrid(Canvas& canvas, const ChartFrame& f) {
  static const char* const labels[] = {"-3sd", "-2sd", " -sd", "   x", " +sd", "+2sd", "+3sd"};
  canvas.setFont(kCurveFont, f.s(14));
  canvas.setPen(Qt::black, 1);
  canvas.line(f.at(115, 620), f.at(115, 340));
  canvas.line(f.at(115, 620), f.at(835, 620));
  for (int k = 1; k <= 8; ++k) {
    canvas.setPen(Qt::black, k == 4 ? 6 : 1);
    canvas.line(f.at(115, 620 - kSdStep * k), f.at(835, 620 - kSdStep * k));
  }
  canvas.setPen(Qt::black, 1);
  for (int k = 1; k <= 7; ++k) canvas.text(f.at(75, 613 - kSdStep * k), labels[k - 1]);
  drawDayLines(canvas, f, -5);
}

void drawPrintHeading(Canvas& canvas, const ChartFrame& f, const QcHeading& h) {
  canvas.setFont("楷体_GB2312", f.s(40));
  canvas.text(f.at(310, 120), "常规室内质量控制图");
  canvas.setFont("楷体_GB2312", f.s(15));
  canvas.text(f.at(110, 220), "单    位:  " + h.unitName);
  canvas.text(f.at(410, 220), "起止日期:  " + h.firstDate + "   至   " + h.lastDate);
  canvas.text(f.at(110, 245), "质控项目:  " + h.item);
  canvas.text(f.at(410, 245), "仪器型号:  _______________");
  canvas.text(f.at(710, 245), "靶值:  " + h.target + "   SD： " + h.sd);
  canvas.setFont("楷体_GB2312", f.s(2));
  canvas.text(f.at(750, 259), "_________________________________");
  canvas.text(f.at(830, 259), "___________________________");
  canvas.setFont("楷体_GB2312", f.s(14));
  canvas.text(f.at(110, 270), "试剂批号:  " + h.lot);
  canvas.text(f.at(410, 270), "质控品批号:  ________________");
}

}  // namespace

double QcPointY(double value, double target, double sd, double originY) {
  return std::nearbyint(originY - ((value - target) / sd + 4) * kSdStep);
}

void DrawQcPicture(Canvas& canvas, const QcChartData& chart) {
  const ChartFrame frame{55, 320, {1, 1}};
  canvas.fillRect({0, 0, kQcPictureWidth, kQcPictureHeight}, kCurveBackground);
  drawScreenGrid(canvas, frame);
  drawPoints(canvas, frame, chart);
  drawRuleMarks(canvas, frame, chart, kCurveFontHeight);
}

void DrawQcPrint(Canvas& canvas, const QcChartPrint& print) {
  const ChartFrame frame{115, 620, {print.scale, 60}};
  drawPrintGrid(canvas, frame);
  drawPoints(canvas, frame, print.chart);
  drawRuleMarks(canvas, frame, print.chart, frame.s(12));
  drawRuleList(canvas, frame, print.chart);
  drawPrintHeading(canvas, frame, print.heading);
}

PageSource QcChartPages(const QcChartPrint& print) {
  return {"常规室内质量控制图", 1, [print](int, Canvas& canvas) { DrawQcPrint(canvas, print); }};
}

}  // namespace tubalyx
