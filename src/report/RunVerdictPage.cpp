/*
 * Draws the validity pages. Each page repeats the hospital, the title, the test date, the criteria
 * name and the overall verdict, then a ruled table of up to 20 criterion rows, each with its
 * reason in a smaller font underneath. AddVerdictPages stores one closure per page in the run
 * report's further pages, each with its own copy of the section. The print scale is given only
 * when a page is drawn, so each closure sets it on its copy first.
 */
#include "report/RunVerdictPage.h"

#include <algorithm>

#include "base/Canvas.h"
#include "report/ReportUnits.h"

namespace tubalyx {

namespace {

const QString kHei = QStringLiteral("黑体");
const QString kSong = QStringLiteral("宋体");
const QString kKai = QStringLiteral("楷体_GB2312");
constexpr double kLeft = 310, kRight = 2930, kTableTop = 1000, kRowHeight = 125;
// The x positions of the four columns: item, measured value, limit and verdict.
constexpr double kColumns[] = {330, 1330, 1730, 2560};

void DrawTitle(ReportUnits& u, const RunVerdictReport& r, int page, int pages) {
  u.font(kHei, 100);
  u.text(330, 330, r.hospital);
  u.font(kHei, 90);
  u.text(330, 460, QStringLiteral("试验有效性判定"));
  u.font(kSong, 54);
  u.text(330, 620, "检验日期:" + r.testDate);
  u.text(1430, 620, "判定标准:" + r.verdicts.criteriaName);
  u.text(330, 720, "总体结论:" + VerdictText(r.verdicts.overall) + "（" + r.verdicts.overallReason + "）");
  u.font(kKai, 60);
  // The page footer at y 4350, with a 1-based page number.
  u.text(2530, 4350, QStringLiteral("有效性  %1/%2  页").arg(page + 1).arg(pages));
}

void DrawHeadings(ReportUnits& u) {
  u.font(kSong, 50);
  u.line(kLeft, kTableTop, kRight, kTableTop);
  const QString headings[] = {"判定项目", "实测值", "限值", "结论"};
  for (int c = 0; c < 4; ++c) u.text(kColumns[c], kTableTop + 20, headings[c]);
  u.line(kLeft, kTableTop + 90, kRight, kTableTop + 90);
}

// Each row uses 125 units: the main line at y, and the reason 55 units lower, indented by 60.
void DrawItem(ReportUnits& u, const CriterionVerdict& v, double y) {
  u.font(kSong, 45);
  u.text(kColumns[0], y, v.criterion);
  u.text(kColumns[1], y, v.measured);
  u.text(kColumns[2], y, v.limit);
  u.text(kColumns[3], y, VerdictText(v.verdict));
  u.font(kKai, 40);
  u.text(kColumns[0] + 60, y + 55, v.reason);
}

}  // namespace

// Rounds up with a minimum of one: 0 items give 1 page (header and empty table), 20 give 1, and 21
// give 2.
int RunVerdictPageCount(const RunVerdicts& verdicts) {
  return std::max(1, int((verdicts.items.size() + kVerdictsPerPage - 1) / kVerdictsPerPage));
}

void DrawRunVerdictPage(Canvas& canvas, const RunVerdictReport& report, int page) {
  ReportUnits u(canvas, report.scalePercent, ReportUnits::Rounding::Truncate);
  DrawTitle(u, report, page, RunVerdictPageCount(report.verdicts));
  DrawHeadings(u);
  const auto& items = report.verdicts.items;
  // A page past the last item draws no rows but still draws the header, the headings and the
  // closing rule.
  const size_t first = size_t(page) * kVerdictsPerPage;
  double y = kTableTop + 110;
  for (size_t i = first; i < items.size() && i < first + kVerdictsPerPage; ++i, y += kRowHeight)
    DrawItem(u, items[i], y);
  // By now y has moved one row past the last row, so the rule closes the table; with 3 items it
  // lies at 1110 + 375 = 1485.
  u.line(kLeft, y, kRight, y);
}

void AddVerdictPages(ProductRunReport& report, const RunVerdicts& verdicts) {
  // head[0] of the run report becomes the section's test date.
  RunVerdictReport section{report.hospital, report.head[0], verdicts};
  for (int page = 0; page < RunVerdictPageCount(verdicts); ++page)
    report.furtherPages.push_back([section, page](Canvas& canvas, int scalePercent) mutable {
      section.scalePercent = scalePercent;
      DrawRunVerdictPage(canvas, section, page);
    });
}

}  // namespace tubalyx
