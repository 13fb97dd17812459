/*
 * Draws the warning pages in the same frame as the validity pages: hospital, title, test date and
 * total count, then a ruled two-column table of up to 25 warnings (run time and text), and a page
 * footer. Unlike the validity count, the page count has no minimum, so AddWarningPages adds
 * nothing when there are no warnings. Each stored closure sets the print scale on its own copy of
 * the section before drawing.
 */
#include "report/RunWarningPage.h"

#include "base/Canvas.h"
#include "report/ReportUnits.h"

namespace tubalyx {

namespace {

const QString kHei = QStringLiteral("黑体");
const QString kSong = QStringLiteral("宋体");
const QString kKai = QStringLiteral("楷体_GB2312");
constexpr double kLeft = 310, kRight = 2930, kTableTop = 900, kRowHeight = 120;
constexpr double kTimeColumn = 330, kTextColumn = 700;

}  // namespace

// Hours are not wrapped at a day, and the field width is only a minimum: 45000 s gives "12:30:00",
// 3750 s gives "01:02:30", and 360000 s gives "100:00:00".
QString WarningTimeText(int seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int RunWarningPageCount(const QList<StoredRunWarning>& warnings) {
  // Rounds up: 0 warnings give 0 pages, 25 give 1, and 26 give 2.
  return int((warnings.size() + kWarningsPerPage - 1) / kWarningsPerPage);
}

void DrawRunWarningPage(Canvas& canvas, const RunWarningReport& report, int page) {
  ReportUnits u(canvas, report.scalePercent, ReportUnits::Rounding::Truncate);
  u.font(kHei, 100);
  u.text(330, 330, report.hospital);
  u.font(kHei, 90);
  u.text(330, 460, QStringLiteral("试验过程预警"));
  u.font(kSong, 54);
  u.text(330, 620, QStringLiteral("检验日期:") + report.testDate);
  // The count covers all warnings, not only the ones on this page.
  u.text(1430, 620, QStringLiteral("预警共 %1 项").arg(report.warnings.size()));
  u.font(kSong, 50);
  u.line(kLeft, kTableTop, kRight, kTableTop);
  u.text(kTimeColumn, kTableTop + 20, QStringLiteral("进行时间"));
  u.text(kTextColumn, kTableTop + 20, QStringLiteral("预警"));
  u.line(kLeft, kTableTop + 90, kRight, kTableTop + 90);
  u.font(kSong, 45);
  double y = kTableTop + 110;
  const qsizetype first = qsizetype(page) * kWarningsPerPage;
  for (qsizetype i = first; i < report.warnings.size() && i < first + kWarningsPerPage; ++i, y += kRowHeight) {
    u.text(kTimeColumn, y, WarningTimeText(report.warnings[i].atSeconds));
    u.text(kTextColumn, y, report.warnings[i].text);
  }
  // y is one row past the last warning here, so this rule closes the table.
  u.line(kLeft, y, kRight, y);
  u.font(kKai, 60);
  u.text(2530, 4350, QStringLiteral("预警  %1/%2  页").arg(page + 1).arg(RunWarningPageCount(report.warnings)));
}

void AddWarningPages(ProductRunReport& report, const QList<StoredRunWarning>& warnings) {
  RunWarningReport section{report.hospital, report.head[0], warnings};
  for (int page = 0; page < RunWarningPageCount(warnings); ++page)
    report.furtherPages.push_back([section, page](Canvas& canvas, int scalePercent) mutable {
      section.scalePercent = scalePercent;
      DrawRunWarningPage(canvas, section, page);
    });
}

}  // namespace tubalyx
