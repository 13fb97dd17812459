/*
 * Draws monthly quality-control charts on a Canvas, for screen and paper from shared geometry. A
 * ChartFrame holds the origin and a PrintScale, and every helper places its coordinates through
 * frame.at. The single-level picture and print draw the grid, the lot changes, the daily points
 * and the rule marks in that order, so later layers lie on top. The z-score versions draw several
 * levels in alternating styles and add a legend. QcChartPages makes one print page, or two once
 * the print holds at least two levels. Days run 1 to 31, and a daily value of 0 means no point for
 * that day.
 */
#include "clinical/QcChartDrawing.h"

#include <cmath>

#include "base/Canvas.h"
#include "base/CurveColours.h"
#include "clinical/QcChartRules.h"
#include "report/PrintScale.h"

namespace tubalyx {

namespace {

// This is the vertical distance per SD. The eight grid lines lie 35 apart above the origin, so the
// grid is 280 tall.
constexpr double kSdStep = 35;
// This is the horizontal distance per day: day 1 sits at originX and day 31 at originX + 720.
constexpr double kDayStep = 24;

// Grid and points share their geometry between screen and paper; only the origin, the
// scale, the pens and the labels differ.
struct ChartFrame {
  double originX;
  double originY;
  PrintScale s;
  // This only scales. Callers have already added the origin to x and y.
  QPointF at(double x, double y) const { return {s(x), s(y)}; }
};

enum class Mark { Circle, Diamond };

// The outline of one result's mark, radius 3.
void drawMark(Canvas& canvas, const ChartFrame& f, double x, double y, Mark mark) {
  if (mark == Mark::Circle) {
    // This is a circle of radius 3 around the point.
    canvas.ellipse(QRectF(f.at(x - 3, y - 3), f.at(x + 3, y + 3)));
    return;
  }
  // The diamond's corners lie 4 from the point in each direction.
  const QPointF corners[] = {f.at(x, y - 4), f.at(x + 4, y), f.at(x, y + 4), f.at(x - 4, y)};
  for (int i = 0; i < 4; ++i) canvas.line(corners[i], corners[(i + 1) % 4]);
}

// The plotted days joined in day order, each marked: solid when it counts, hollow (its inside
// painted over with the background, so the joining line does not run through it) when a user
// excluded it from the statistics.
void drawPoints(Canvas& canvas, const ChartFrame& f, const QcChartData& chart, const QColor& colour,
                const QColor& background, Mark mark = Mark::Circle) {
  canvas.setPen(colour, 1);
  QPointF previous;
  bool first = true;
  for (int day = 1; day <= 31; ++day) {
    const double value = chart.daily[day - 1];
    // Days without a value are skipped, so points on days 3 and 7 are joined directly.
    if (value == 0) continue;
    const QPointF at = f.at(f.originX + kDayStep * (day - 1), QcPointY(value, chart.target, chart.sd, f.originY));
    if (!first) canvas.line(previous, at);
    previous = at;
    first = false;
  }
  for (int day = 1; day <= 31; ++day) {
    const double value = chart.daily[day - 1];
    if (value == 0) continue;
    const double x = f.originX + kDayStep * (day - 1);
    const double y = QcPointY(value, chart.target, chart.sd, f.originY);
    // The marks are drawn after every joining line, so an excluded day's background fill covers
    // the line where it passes through the point.
    canvas.fillRect(QRectF(f.at(x - 2, y - 2), f.at(x + 2, y + 2)), chart.excluded[day - 1] ? background : colour);
    drawMark(canvas, f, x, y, mark);
  }
}

// Where the control material's lot changes: a vertical line half a day before the new lot's
// first result, with the new lot's name at its top.
void drawLotChanges(Canvas& canvas, const ChartFrame& f, const QcChartData& chart, double fontHeight) {
  const QColor lotColour(0, 0, 205);
  QString previous;
  for (int day = 1; day <= 31; ++day) {
    const QString& lot = chart.controlLots[day - 1];
    // Skipped days do not reset previous, so a lot change is still found across empty days.
    if (chart.daily[day - 1] == 0 || lot.isEmpty()) continue;
    if (!previous.isEmpty() && lot != previous) {
      // The line sits half a day (12 px) left of the new lot's first day.
      const double x = f.originX + kDayStep * (day - 1) - kDayStep / 2;
      canvas.setPen(lotColour, 2);
      canvas.line(f.at(x, f.originY), f.at(x, f.originY - 280));
      canvas.setPen(lotColour, 1);
      canvas.setFont(kCurveFont, fontHeight);
      canvas.text(f.at(x + 2, f.originY - 278), lot);
    }
    previous = lot;
  }
  canvas.setPen(Qt::black, 1);
}

void drawDayLines(Canvas& canvas, const ChartFrame& f, double labelDx) {
  // The lines stand for days 2 to 31; day 1 lies on the vertical axis, which is why the label is j
  // + 1.
  for (int j = 1; j <= 30; ++j) {
    const double x = f.originX + kDayStep * j;
    canvas.line(f.at(x, f.originY), f.at(x, f.originY - 280));
    canvas.text(f.at(x + labelDx, f.originY + 5), QString::number(j + 1));
  }
}

QColor MarkColour(bool rejection) { return rejection ? QColor(Qt::red) : QColor(184, 134, 11); }

// Each point that breaks a rule: filled in red (rejection) or gold (warning), the rules' names
// above it.
void drawRuleMarks(Canvas& canvas, const ChartFrame& f, const std::vector<QcLevelChart>& levels, double fontHeight) {
  for (const QcDayMark& mark : QcLevelMarks(levels)) {
    const QcChartData& chart = levels[mark.level].chart;
    const double x = f.originX + kDayStep * (mark.day - 1);
    const double y = QcPointY(chart.daily[mark.day - 1], chart.target, chart.sd, f.originY);
    // This 6-px square covers the 4-px point fill drawn earlier.
    canvas.fillRect(QRectF(f.at(x - 3, y - 3), f.at(x + 3, y + 3)), MarkColour(mark.rejection));
    canvas.setPen(MarkColour(mark.rejection), 1);
    canvas.setFont(kCurveFont, fontHeight);
    canvas.text(f.at(x - 10, y - 18), mark.rules);
  }
  canvas.setPen(Qt::black, 1);
}

void drawRuleMarks(Canvas& canvas, const ChartFrame& f, const QcChartData& chart, double fontHeight) {
  // One chart is wrapped as a single unnamed level, so the same routine serves both kinds of
  // picture.
  drawRuleMarks(canvas, f, {{QString(), chart}}, fontHeight);
}

// Under the printed chart: its statistics, the rules broken this month and the days a user
// excluded or commented on; at most kListedLines, then a count.
void drawRuleList(Canvas& canvas, const ChartFrame& f, const QString& statistics, const QStringList& lines) {
  constexpr int kListedLines = 14;
  canvas.setFont("楷体_GB2312", f.s(14));
  canvas.setPen(Qt::black, 1);
  canvas.text(f.at(115, 655), "质控规则 (Westgard):");
  if (!statistics.isEmpty()) canvas.text(f.at(420, 655), statistics);
  // Rows are 20 apart from y 677. Beyond 14 lines the rest are counted on the next row, so 20
  // lines show 14 and then "另有6条".
  for (int i = 0; i < lines.size() && i < kListedLines; ++i) canvas.text(f.at(135, 677 + 20 * i), lines[i]);
  if (lines.size() > kListedLines)
    canvas.text(f.at(135, 677 + 20 * kListedLines), QStringLiteral("… 另有%1条").arg(lines.size() - kListedLines));
}

QColor screenLineColour(int k) {
  // k counts lines up from the origin: 1 and 7 are ±3 SD (red), 2 and 6 are ±2 SD (gold), 4 is the
  // target, and 8 is the top edge.
  if (k == 1 || k == 7) return Qt::red;
  if (k == 2 || k == 6) return QColor(255, 215, 0);
  return kCurveGridColour;
}

void drawScreenGrid(Canvas& canvas, const ChartFrame& f) {
  static const char* const labels[] = {"  -3sd", "  -2sd", "   -sd", "     x", "   +sd", "  +2sd", "  +3sd"};
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.setPen(kCurveGridColour, 1);
  // The screen grid uses literal pixels that match the screen frame's origin of 55, 320; its width
  // of 720 equals 30 day steps.
  canvas.line({55, 320}, {55, 40});
  canvas.line({55, 320}, {775, 320});
  for (int k = 1; k <= 8; ++k) {
    // Wide lines mark the ±3 SD, ±2 SD and target lines.
    const bool wide = k == 1 || k == 2 || k == 4 || k == 6 || k == 7;
    canvas.setPen(screenLineColour(k), wide ? 2 : 1);
    canvas.line({55, 320 - kSdStep * k}, {775, 320 - kSdStep * k});
  }
  canvas.setPen(kCurveGridColour, 1);
  drawDayLines(canvas, f, -5);
  canvas.setPen(Qt::black, 1);
  // Each label sits 7 px above its line, to the left of the axis.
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
    // On paper only the target line is drawn heavy.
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
  // The z-score page names each level's target and SD itself.
  if (!h.target.isEmpty() || !h.sd.isEmpty()) canvas.text(f.at(710, 245), "靶值:  " + h.target + "   SD： " + h.sd);
  canvas.setFont("楷体_GB2312", f.s(2));
  canvas.text(f.at(750, 259), "_________________________________");
  canvas.text(f.at(830, 259), "___________________________");
  canvas.setFont("楷体_GB2312", f.s(14));
  canvas.text(f.at(110, 270), "试剂批号:  " + h.lot);
  canvas.text(f.at(410, 270), "质控品批号:  ________________");
}

}  // namespace

double QcPointY(double value, double target, double sd, double originY) {
  // The z-score is shifted by 4 so that z = −4 lands on the origin. For example, target 10, SD 2
  // and value 14 give z = 2 and y = 320 − 6·35 = 110, which is the +2 SD line.
  return std::nearbyint(originY - ((value - target) / sd + 4) * kSdStep);
}

void DrawQcPicture(Canvas& canvas, const QcChartData& chart) {
  // The screen frame's origin matches the literal pixels of drawScreenGrid.
  const ChartFrame frame{55, 320, {1, 1}};
  // The background is filled first, because every later layer paints over it.
  canvas.fillRect({0, 0, kQcPictureWidth, kQcPictureHeight}, kCurveBackground);
  drawScreenGrid(canvas, frame);
  drawLotChanges(canvas, frame, chart, kCurveFontHeight);
  drawPoints(canvas, frame, chart, Qt::black, kCurveBackground);
  drawRuleMarks(canvas, frame, chart, kCurveFontHeight);
}

void DrawQcPrint(Canvas& canvas, const QcChartPrint& print) {
  // The paper frame has origin 115, 620, scaled by print.scale.
  const ChartFrame frame{115, 620, {print.scale, 60}};
  drawPrintGrid(canvas, frame);
  drawLotChanges(canvas, frame, print.chart, frame.s(12));
  drawPoints(canvas, frame, print.chart, Qt::black, Qt::white);
  drawRuleMarks(canvas, frame, print.chart, frame.s(12));
  // The statistics line heads the list; below it come the broken rules and then the notes, capped
  // by drawRuleList.
  drawRuleList(canvas, frame, QcStatisticsLine(QcStatisticsOf(print.chart)),
               QcRuleLines(print.chart) + QcNoteLines(print.chart));
  drawPrintHeading(canvas, frame, print.heading);
}

namespace {

// Level 1 black circles, level 2 blue diamonds: told apart on a black-and-white page too.
struct LevelStyle {
  QColor colour;
  Mark mark;
};
LevelStyle StyleOf(size_t level) {
  // Even indices get black circles and odd ones blue diamonds, so a third level repeats the first
  // level's style.
  return level % 2 == 0 ? LevelStyle{Qt::black, Mark::Circle} : LevelStyle{QColor(0, 0, 205), Mark::Diamond};
}

void drawLevels(Canvas& canvas, const ChartFrame& f, const std::vector<QcLevelChart>& levels,
                const QColor& background) {
  for (size_t i = 0; i < levels.size(); ++i)
    drawPoints(canvas, f, levels[i].chart, StyleOf(i).colour, background, StyleOf(i).mark);
}

// Each level's mark and name, one under the other from `at`.
void drawLegend(Canvas& canvas, const ChartFrame& f, const std::vector<QcLevelChart>& levels, QPointF at,
                double fontHeight) {
  canvas.setFont(kCurveFont, fontHeight);
  for (size_t i = 0; i < levels.size(); ++i) {
    // Legend rows are 20 apart, starting at at.y().
    const double y = at.y() + 20 * static_cast<double>(i);
    canvas.setPen(StyleOf(i).colour, 1);
    drawMark(canvas, f, at.x(), y, StyleOf(i).mark);
    // The name starts 8 right of the mark and 8 above its centre.
    canvas.text(f.at(at.x() + 8, y - 8), levels[i].level);
  }
  canvas.setPen(Qt::black, 1);
}

}  // namespace

void DrawQcZPicture(Canvas& canvas, const std::vector<QcLevelChart>& levels) {
  const ChartFrame frame{55, 320, {1, 1}};
  canvas.fillRect({0, 0, kQcPictureWidth, kQcPictureHeight}, kCurveBackground);
  drawScreenGrid(canvas, frame);
  canvas.setPen(Qt::black, 1);
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.text({60, 18}, QStringLiteral("Z分数图  z = (x - 靶值) / SD"));
  drawLevels(canvas, frame, levels, kCurveBackground);
  drawRuleMarks(canvas, frame, levels, kCurveFontHeight);
  drawLegend(canvas, frame, levels, {790, 70}, kCurveFontHeight);
}

void DrawQcZPrint(Canvas& canvas, const QcZChartPrint& print) {
  const ChartFrame frame{115, 620, {print.scale, 60}};
  drawPrintGrid(canvas, frame);
  drawLevels(canvas, frame, print.levels, Qt::white);
  drawRuleMarks(canvas, frame, print.levels, frame.s(12));
  drawLegend(canvas, frame, print.levels, {855, 360}, frame.s(14));
  QStringList lines = QcLevelRuleLines(print.levels);
  // Each note is suffixed with its level's name so that the two levels' notes can be told apart in
  // one list.
  for (const QcLevelChart& level : print.levels)
    for (const QString& note : QcNoteLines(level.chart)) lines << note + "  " + level.level;
  drawRuleList(canvas, frame, {}, lines);
  // Clearing a copy leaves print.heading whole for the other page.
  QcHeading heading = print.heading;
  heading.target.clear();
  heading.sd.clear();
  drawPrintHeading(canvas, frame, heading);
  canvas.setFont("楷体_GB2312", frame.s(15));
  canvas.text(frame.at(310, 170), QStringLiteral("Z分数图（两个质控水平）"));
  // One line per level, 22 apart from y 270, in the place where the single-level heading prints
  // its target and SD.
  for (size_t i = 0; i < print.levels.size(); ++i) {
    const QcChartData& chart = print.levels[i].chart;
    canvas.text(frame.at(710, 270 + 22 * static_cast<double>(i)),
                QStringLiteral("%1  靶值: %2  SD: %3").arg(print.levels[i].level, QcNumberText(chart.target),
                                                           QcNumberText(chart.sd)));
  }
}

PageSource QcChartPages(const QcChartPrint& print) {
  // With fewer than two levels, there is no z-score page.
  if (print.levels.size() < 2)
    return {"常规室内质量控制图", 1, [print](int, Canvas& canvas) { DrawQcPrint(canvas, print); }};
  // The Levey-Jennings chart of the chosen level, then both levels as z-scores.
  return {"常规室内质量控制图", 2, [print](int page, Canvas& canvas) {
            // Page 0 is the chosen level's chart and page 1 the z-score chart. Both lambdas hold
            // their own copy of print, captured by value.
            if (page == 0)
              DrawQcPrint(canvas, print);
            else
              DrawQcZPrint(canvas, {print.levels, print.heading, print.scale});
          }};
}

}  // namespace tubalyx
