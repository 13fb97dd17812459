/*
 * Lays out the one-page sample report in report units: the title with an optional verdict beside
 * it, two rows of particulars, the two-row result table between two rules, then notes, signatures
 * and a closing line. Every helper draws through one ReportUnits that truncates at the report's
 * scale, so at 150 % a font of 110 becomes 165 and x 1570 becomes 2355. ProductSampleReportPages
 * wraps this drawing as a one-page PageSource whose lambda holds its own copy of the report.
 */
#include "report/ProductSampleReportPage.h"

#include "base/Canvas.h"
#include "report/ReportUnits.h"

namespace tubalyx {

namespace {

const QString kSong = QStringLiteral("宋体");
const QString kKai = QStringLiteral("楷体_GB2312");
// The x positions of the three columns, shared by the particulars rows and the signature row.
constexpr double kColumns[] = {280, 1180, 2080};
constexpr double kTableTop = 680, kTableRow = 75, kNotesTop = 900, kSignatureTop = 1350;

void DrawTitle(ReportUnits& u, const ProductSampleReport& r) {
  u.font(kKai, 110);
  // Roughly centred: 59 units per character to the left of the middle.
  u.text(1570 - 59 * double(r.siteName.size()), 200, r.siteName);
  u.text(980, 350, QStringLiteral("细菌内毒素检测报告单"));
  // With no verdict text, both the verdict line and the criteria line are left out.
  if (r.verdict.verdict.isEmpty()) return;
  // Right of the title, inside its line: the title ends near x = 2080.
  u.font(kSong, 40);
  u.text(2180, 360, VerdictHeadText(r.verdict));
  u.text(2180, 415, CriteriaHeadText(r.verdict));
}

void DrawParticulars(ReportUnits& u, const ProductSampleReport& r) {
  u.font(kSong, 50);
  // Six cells laid out row by row on kColumns, 60 units apart from y 550, so the hospital and the
  // receiving date fall in the third column.
  const QString rows[2][3] = {
      {"样本条码/编号（批号）： " + r.lot, "样本类别： " + r.sampleName, "医院名称：" + r.hospital},
      {"科室名称：" + r.department, "采样时间： " + r.sampledAt, "接收日期： " + r.receivedAt}};
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < 3; ++c) u.text(kColumns[c], 550 + 60 * row, rows[row][c]);
}

void DrawResultTable(ReportUnits& u, const ProductSampleReport& r) {
  u.font(QStringLiteral("宋体_GB2312"), 40);
  const double xs[] = {380, 980, 2180};
  u.line(160, kTableTop, 2980, kTableTop);
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < 3; ++c) u.text(xs[c], kTableTop + 20 + kTableRow * row, r.resultTable.value(3 * row + c));
  // The lower rule sits 20 units below the second row's top plus one row height: 680 + 150 + 20 =
  // 850.
  u.line(160, kTableTop + 2 * kTableRow + 20, 2980, kTableTop + 2 * kTableRow + 20);
}

void DrawFoot(ReportUnits& u, const ProductSampleReport& r) {
  u.font(kKai, 42);
  // Index 0 is skipped, and at most notes[1]..notes[7] print while they exist; 55 units apart from
  // 900, the seventh is at 1230, above the signatures at 1350.
  for (int i = 1; i <= 7 && i < r.notes.size(); ++i) u.text(300, kNotesTop + 55 * (i - 1), r.notes[i]);
  u.font(kSong, 53);
  const QString signatures[] = {"检验者: " + r.tester, "审核者: " + r.reviewer, "审核日期: " + r.reviewDate};
  for (int c = 0; c < 3; ++c) u.text(kColumns[c], kSignatureTop, signatures[c]);
  u.font(kSong, 60);
  u.text(280, kSignatureTop + 90, QStringLiteral("*本报告仅对所检测标本负责。"));
}

}  // namespace

void DrawProductSampleReport(Canvas& canvas, const ProductSampleReport& report) {
  // The pen is set once before any drawing, and no helper sets it again.
  canvas.setPen(Qt::black, 1);
  ReportUnits u(canvas, report.scalePercent, ReportUnits::Rounding::Truncate);
  DrawTitle(u, report);
  DrawParticulars(u, report);
  DrawResultTable(u, report);
  DrawFoot(u, report);
}

PageSource ProductSampleReportPages(const ProductSampleReport& report) {
  return {QStringLiteral("细菌内毒素检测报告单"), 1,
          [report](int, Canvas& canvas) { DrawProductSampleReport(canvas, report); }};
}

}  // namespace tubalyx
