/*
 * Prints the self-test report: a title, a ruled 16 × 8 grid whose cells show up to two lines each,
 * and a verdict line naming the flagged wells. Below come the instrument details, blank fields to
 * fill in, signature lines, and the date at the foot. It scales through ReportUnits with the
 * default nearest rounding, unlike the truncating product reports. SelfTestCellLines splits each
 * cell's text at its first comma into the two lines.
 */
#include "report/SelfTestReportPage.h"

#include <cmath>

#include "base/Canvas.h"
#include "report/ReportUnits.h"

namespace tubalyx {

namespace {

// 128 cells in a grid 2400 × 2560 units from (300, 500), so the grid ends at y 3060, above the
// verdict at 3220.
constexpr int kRows = 16, kColumns = 8;
constexpr double kLeft = 300, kTop = 500, kRowHeight = 160, kColumnWidth = 300;
const QString kSong = QStringLiteral("宋体");
const QString kKai = QStringLiteral("楷体");

using Scaled = ReportUnits;

void DrawTable(Scaled& s, const QStringList& cells) {
  s.font(kSong, 50);
  for (int r = 0; r <= kRows; ++r)
    s.line(kLeft, kTop + r * kRowHeight, kLeft + kColumns * kColumnWidth, kTop + r * kRowHeight);
  for (int c = 0; c <= kColumns; ++c)
    s.line(kLeft + c * kColumnWidth, kTop, kLeft + c * kColumnWidth, kTop + kRows * kRowHeight);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int index = r * kColumns + c;
      // Cells are read row by row (cell 9 is row 1, column 1), and cells past the end of the list
      // print as empty.
      const QStringList lines = SelfTestCellLines(index < cells.size() ? cells[index] : QString());
      const double x = kLeft + c * kColumnWidth + 20, y = kTop + r * kRowHeight;
      // The first part sits 20 units below the cell top and the second 100 below it; an empty part
      // is not drawn.
      if (!lines[0].isEmpty()) s.text(x, y + 20, lines[0]);
      if (!lines[1].isEmpty()) s.text(x, y + 100, lines[1]);
    }
  }
}

}  // namespace

// Always gives two parts. Without a comma the first part is empty and the second is the first 10
// characters of the text. "A1,0.12345678901" gives "A1" and "0.12345678": only the part after the
// comma is cut to 10 characters.
QStringList SelfTestCellLines(const QString& cell) {
  const qsizetype comma = cell.indexOf(QLatin1Char(','));
  if (comma < 0) return {QString(), cell.left(10)};
  return {cell.left(comma), cell.mid(comma + 1, 10)};
}

// Wells are zero-padded to three digits and joined by ", ". Wells {5, 12} with limit 3 give
// "自检结果：偏差超过±3‰: 005, 012", and no wells give "自检结果：正常".
QString SelfTestVerdict(const std::vector<int>& flaggedWells, double limitPerMille) {
  QString text = QStringLiteral("自检结果：");
  if (flaggedWells.empty()) return text + QStringLiteral("正常");
  QStringList wells;
  for (int k : flaggedWells) wells << QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
  return text + QStringLiteral("偏差超过±%1‰: ").arg(limitPerMille) + wells.join(QStringLiteral(", "));
}

void DrawSelfTestReport(Canvas& canvas, const SelfTestReport& report) {
  Scaled s(canvas, report.scalePercent);
  canvas.setPen(Qt::black);
  s.font(kKai, 130);
  s.text(800, 300, kSelfTestReportTitle);
  DrawTable(s, report.cells);
  s.font(kSong, 65);
  s.text(300, 3220, SelfTestVerdict(report.flaggedWells, report.flagLimitPerMille));
  s.text(400, 3370, QStringLiteral("仪器型号: ") + report.model + QStringLiteral("   仪器温度: ") + report.temperature +
                        QStringLiteral("    测试时间: ") + report.testTime);
  s.text(400, 3520, QStringLiteral("光度值范围:____________      mAbs范围:____________"));
  s.font(kKai, 80);
  s.text(400, 3800, QStringLiteral("检测人:____________      审核人:____________"));
  s.font(kKai, 60);
  s.text(1600, 6620, QStringLiteral("检测日期:  ") + report.date);
}

// The page's lambda ignores the page index and draws from its own copy of the report.
PageSource SelfTestReportPages(const SelfTestReport& report) {
  return {kSelfTestReportTitle, 1, [report](int, Canvas& canvas) { DrawSelfTestReport(canvas, report); }};
}

}  // namespace tubalyx
