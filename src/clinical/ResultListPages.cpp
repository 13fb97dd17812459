/*
 * Lays out the printed result list. MakeResultListPrint takes the print table from the list, works
 * out the page total and notes which of the first four pages have content. DrawResultListPage
 * draws one of those pages. pageRows slices the header plus a page's 32 rows by position.
 * drawTable writes only rows with a name, one 80-unit line after another, so blank rows leave no
 * gap. ResultListPages wraps the print in a PageSource counting the pages with content.
 */
#include "clinical/ResultListPages.h"

#include <algorithm>

#include "clinical/ResultList.h"
#include "base/Canvas.h"
#include "report/PrintScale.h"

namespace tubalyx {

namespace {

constexpr double kColumnX[] = {200, 400, 650, 900, 1150, 1700, 2000, 2400, 2700};
// A missing-readings note goes between the unit and the CV, where eight characters fit.
constexpr double kNoteX = 1300;
constexpr int kPrintedColumns = 9;

// A page is printed when any of its list rows shows a name, a dilution or a value.
bool pageHasContent(const ResultList& list, int page) {
  // Page p covers list rows (p-1)*32 to p*32-1. Columns 1 to 3 are name, dilution and value, which
  // a "×"-marked row still holds in the list, so such a page still counts.
  for (int i = (page - 1) * kResultsPerListPage; i < std::min(list.size(), page * kResultsPerListPage); ++i)
    for (int c = 1; c <= 3; ++c)
      if (!list.row(i)[c].isEmpty()) return true;
  return false;
}

// Header row, then the page's results.
QList<QStringList> pageRows(const QList<QStringList>& table, int page) {
  QList<QStringList> rows{table.value(0)};
  // Table index 0 is the header, so result i sits at index i+1: page 2 takes indices 33 to 64.
  const int first = page == 1 ? 1 : (page - 1) * kResultsPerListPage + 1;
  for (int i = first; i <= page * kResultsPerListPage && i < table.size(); ++i) rows.append(table[i]);
  return rows;
}

void drawTable(Canvas& canvas, const PrintScale& s, const QList<QStringList>& rows) {
  int line = 0;
  for (const QStringList& row : rows) {
    // Skips rows without a name, including the empty rows left for "×"-marked results. line
    // advances only for drawn rows, so the header is drawn at 920 and the next drawn row at 1000.
    if (row.value(1).isEmpty()) continue;
    const double y = s(920 + 80 * line);
    for (int c = 0; c < row.size() && c < kPrintedColumns; ++c) canvas.text({s(kColumnX[c]), y}, row[c]);
    // Only the missing-readings note goes past the ninth cell.
    if (row.size() > kPrintedColumns) canvas.text({s(kNoteX), y}, row[kPrintedColumns]);
    ++line;
  }
}

}  // namespace

ResultListPrint MakeResultListPrint(const ResultList& list, const QString& unitName, const QString& testDate,
                                    const QString& printedAt, int scale) {
  // pageTotal is set just below as a rounded-up division: 70 results give (70+31)/32 = 3, while
  // 200 give 7, capped to 4. An empty list gives 0 and no pages.
  ResultListPrint print{unitName + "检验单", testDate, list.printTable(), {}, 0, printedAt, scale};
  // A list beyond four pages prints its first four, numbered out of four.
  print.pageTotal = std::min(kPrintedListPages, (list.size() + kResultsPerListPage - 1) / kResultsPerListPage);
  for (int page = 1; page <= kPrintedListPages; ++page)
    if (pageHasContent(list, page)) print.pages << page;
  return print;
}

void DrawResultListPage(Canvas& canvas, const ResultListPrint& print, int index) {
  const PrintScale s{print.scale, 100};
  // An index past the listed pages falls back to page 1.
  const int page = print.pages.value(index, 1);
  canvas.setPen(Qt::black, 1);
  canvas.setFont("楷体_GB2312", s(130));
  // The title starts 64 units further left for each of its characters.
  canvas.text({s(1590 - 64 * print.title.size()), s(400)}, print.title);
  canvas.setFont("宋体", s(60));
  canvas.text({s(180), s(770)}, "检验日期:" + print.testDate);
  canvas.setFont("隶书", s(80));
  canvas.line({s(180), s(910)}, {s(3000), s(910)});
  canvas.setFont("宋体_GB2312", s(50));
  drawTable(canvas, s, pageRows(print.table, page));
  canvas.line({s(180), s(990)}, {s(3000), s(990)});
  canvas.setFont("隶书", s(80));
  canvas.line({s(180), s(3570)}, {s(3000), s(3570)});
  canvas.text({s(500), s(3760)}, "检验员:_______________      审核人:_______________");
  canvas.setFont("楷体_GB2312", s(60));
  canvas.text({s(1500), s(3880)}, "打印日期、时间:");
  canvas.text({s(2000), s(3880)}, print.printedAt);
  canvas.text({s(2400), s(4000)}, QString("第  %1/%2  页").arg(page).arg(print.pageTotal));
}

PageSource ResultListPages(const ResultListPrint& print) {
  // The lambda captures print by value, so the PageSource holds its own copy of the table after
  // this returns.
  return {print.title, static_cast<int>(print.pages.size()),
          [print](int index, Canvas& canvas) { DrawResultListPage(canvas, print, index); }};
}

}  // namespace tubalyx
