/*
 * Lays out the product run report. Each report page draws the head, the column headings, the
 * printed rows of one block of 32 grid rows, the table frame and the signature foot.
 * RunReportBlocks picks the blocks that hold any entry. ProductRunReportPages gives one page per
 * such block, followed by the report's further pages, each drawn by its own callback with the
 * scale percent. DrawRunReport draws all of them on one canvas. The helpers at the end split the
 * single wavelength field into the instrument number and the wavelength shown in the head.
 */
#include "report/ProductRunReportPage.h"

#include "product/ProductItem.h"
#include "base/Canvas.h"
#include "report/ReportUnits.h"

namespace tubalyx {

namespace G = GridColumn;

namespace {

const QString kHei = QStringLiteral("黑体");
const QString kSong = QStringLiteral("宋体");
const QString kSongGb = QStringLiteral("宋体_GB2312");
const QString kKai = QStringLiteral("楷体_GB2312");

constexpr double kRowFont = 50;
// A row is 80 units high and its texts 50: the result and its unit, one above the other, take a
// smaller face so that both stay inside their own row and the cell's width.
constexpr double kResultFont = 32;
// Offsets are relative to the row's text top. The value sits 9 units above it and the unit 27
// below, so the unit's 32-unit face ends at 59, inside the 80-unit row.
constexpr double kResultValueTop = -9, kResultUnitTop = 27;

void DrawHead(ReportUnits& u, const ProductRunReport& r) {
  u.font(kHei, 100);
  u.text(330, 330, r.hospital);
  u.font(kHei, 90);
  u.text(330, 460, QStringLiteral("Tubalyx（Tubalyx）检测报告"));
  u.font(kSong, 54);
  const QStringList labels = {"检验日期:", "检验员:", "试剂批号:", "仪器编号：", "反应器温度:",
                              "BET水批号:", "标准品批号:", "室温:", "工作波长："};
  const double xs[] = {330, 1430, 2230};
  // Each label pairs with head entry i, in the order MakeRunReportHead fills them.
  for (int i = 0; i < 9; ++i) u.text(xs[i % 3], 620 + 70 * (i / 3), labels[i] + r.head[size_t(i)]);
  u.font(kKai, 54);
  u.text(330, 830, "回归方程: " + r.equation);
  u.text(2230, 830, "相关系数: " + r.correlation);
  if (r.verdict.verdict.isEmpty()) return;
  // Between the equation line and the table's top rule at 980.
  u.text(330, 900, VerdictHeadText(r.verdict));
  u.text(1430, 900, CriteriaHeadText(r.verdict));
}

void DrawHeadings(ReportUnits& u, const QStringList& h) {
  u.font(kSongGb, kRowFont);
  u.line(310, 980, 2930, 980);
  u.text(330, 1030, h.value(0));
  u.text(450, 1030, h.value(1));
  u.text(910, 1030, h.value(2));
  // Splits a caption over two lines: its first `after` characters at y 1000 and the rest at 1060.
  auto split = [&](int column, int after, double x1, double x2) {
    u.text(x1, 1000, h.value(column).left(after));
    u.text(x2, 1060, h.value(column).mid(after));
  };
  split(3, 4, 1190, 1190);
  split(4, 5, 1390, 1440);
  split(5, 3, 1650, 1700);
  u.text(1840, 1000, h.value(6));
  u.text(2060, 1000, h.value(7));
  split(8, 4, 2280, 2330);
  split(9, 3, 2510, 2530);
  u.text(2730, 1000, h.value(11));
  u.line(310, 1140, 2930, 1140);
}

// Whether the page's printed rows hold a tube with lost readings.
bool BlockHasLostReadings(const ProductRunReport& r, int block) {
  // Uses the same rows that DrawRows prints: a non-empty name that does not contain kInvalidWord.
  for (int i = 32 * block; i < 32 * block + 32; ++i) {
    const GridRow& row = r.grid[size_t(i)];
    if (!row[G::Name].isEmpty() && !row[G::Name].contains(kInvalidWord) && r.lostReadings[size_t(i)] > 0) return true;
  }
  return false;
}

void DrawResult(ReportUnits& u, double y, const QString& result, bool glucan) {
  // The unit starts at the first 'p' for glucan and at the first 'E' otherwise. A result such as
  // "0.25EU/ml" prints "0.25" above "EU/ml", with the unit taken as at most six characters.
  const qsizetype unitAt = result.indexOf(glucan ? QLatin1Char('p') : QLatin1Char('E'));
  // A result with no unit letter draws nothing here.
  if (unitAt < 0) return;
  u.font(kSongGb, kResultFont);
  u.text(2740, y + kResultValueTop, result.left(unitAt));
  u.text(2740, y + kResultUnitTop, result.mid(unitAt, 6));
  // Restores the row face for the next row's texts.
  u.font(kSongGb, kRowFont);
}

void DrawRows(ReportUnits& u, const ProductRunReport& r, int block) {
  const double xs[] = {330, 460, 920, 1190, 1390, 1650, 1840, 2060, 2290, 2520};
  int n = 0;
  for (int i = 32 * block; i < 32 * block + 32; ++i) {
    const GridRow& row = r.grid[size_t(i)];
    if (row[G::Name].isEmpty() || row[G::Name].contains(kInvalidWord)) continue;
    // n counts only printed rows, so they pack without gaps: 1150, 1230, … up to 3630 for the 32nd
    // row, whose row ends at 3710, above the bottom rule at 3720.
    const double y = 1070 + 80 * ++n;
    for (int c = 0; c < 10; ++c) u.text(xs[c], y, row[size_t(c)]);
    // The mark sits just left of the first column's text.
    if (r.lostReadings[size_t(i)] > 0) u.text(312, y, kLostReadingsMark);
    DrawResult(u, y, row[G::Result], r.glucan);
  }
}

void DrawFrame(ReportUnits& u) {
  u.line(310, 3720, 2930, 3720);
  // Twelve vertical rules make eleven columns, running from the top rule at 980 to the bottom one.
  for (double x : {310, 440, 900, 1180, 1370, 1640, 1820, 2040, 2270, 2500, 2720, 2930}) u.line(x, 980, x, 3720);
}

void DrawFoot(ReportUnits& u, const ProductRunReport& r, int block, int pages) {
  u.font(kKai, 50);
  u.text(380, 3780, QStringLiteral("检验员:_______________                         复核人:_______________"));
  u.text(380, 3890, QStringLiteral("日  期:_______________                         日  期:_______________"));
  u.font(kKai, 45);
  // Notes start at index 1 and at most seven are printed, 55 units apart.
  for (int i = 1; i <= 7 && i < r.notes.size(); ++i) u.text(310, 4010 + 55 * (i - 1), r.notes[i]);
  u.font(kKai, 60);
  u.text(2530, 4350, QStringLiteral("第  %1/%2  页").arg(block + 1).arg(pages));
}

}  // namespace

int RunReportPageCount(const AnalysisGridRows& grid) {
  // Counts each grid row whose name is longer than two characters, plus the heading row. This
  // count is separate from the blocks printed.
  int k = 1;  // the heading row
  for (const GridRow& row : grid) k += row[G::Name].size() > 2 ? 1 : 0;
  // For example, 40 such rows give k = 41, which is two pages.
  return k < 34 ? 1 : k < 66 ? 2 : k < 98 ? 3 : 4;
}

QList<int> RunReportBlocks(const AnalysisGridRows& grid) {
  QList<int> blocks;
  // A block is printed when any of its 32 rows has a name, a lot or a dilution. The break stops
  // checking at the first such row.
  for (int j = 0; j < 4; ++j)
    for (int i = 32 * j; i < 32 * j + 32; ++i)
      if (!grid[size_t(i)][G::Name].isEmpty() || !grid[size_t(i)][G::Lot].isEmpty() ||
          !grid[size_t(i)][G::Dilution].isEmpty()) {
        blocks << j;
        break;
      }
  return blocks;
}

void DrawRunReportPage(Canvas& canvas, const ProductRunReport& report, int block) {
  ReportUnits u(canvas, report.scalePercent, ReportUnits::Rounding::Truncate);
  DrawHead(u, report);
  DrawHeadings(u, report.headers);
  DrawRows(u, report, block);
  DrawFrame(u);
  if (BlockHasLostReadings(report, block)) {
    u.font(kKai, 40);
    // The note goes just under the table's bottom rule at 3720.
    u.text(310, 3728, kLostReadingsNote);
  }
  // The page total in the foot comes from RunReportPageCount.
  DrawFoot(u, report, block, RunReportPageCount(report.grid));
}

void DrawRunReport(Canvas& canvas, const ProductRunReport& report) {
  const PageSource pages = ProductRunReportPages(report);
  for (int i = 0; i < pages.pageCount; ++i) {
    // newPage comes before every page but the first.
    if (i > 0) canvas.newPage();
    pages.drawPage(i, canvas);
  }
}

PageSource ProductRunReportPages(const ProductRunReport& report) {
  const QList<int> blocks = RunReportBlocks(report.grid);
  // For example, two blocks and one further page make 3 pages, and page 2 calls furtherPages[0].
  const int count = int(blocks.size() + qsizetype(report.furtherPages.size()));
  // The lambda copies the report and the block list, so the PageSource can outlive its arguments.
  return {QStringLiteral("检测报告"), count, [report, blocks](int page, Canvas& canvas) {
            if (page < blocks.size())
              DrawRunReportPage(canvas, report, blocks[page]);
            else
              report.furtherPages[size_t(page - blocks.size())](canvas, report.scalePercent);
          }};
}

// Keeps the text before the first "nm": "405nm:12" gives "405".
QString WavelengthShown(const QString& wavelength) { return wavelength.section(QStringLiteral("nm"), 0, 0); }

QString InstrumentNumber(const QString& wavelength) {
  const qsizetype colon = wavelength.indexOf(QLatin1Char(':'));
  // Keeps the trimmed text after the first colon, or an empty string when there is no colon.
  return colon < 0 ? QString() : wavelength.mid(colon + 1).trimmed();
}

RunReportHead MakeRunReportHead(const ProductHead& h) {
  const QString& wavelength = h[HeadField::Wavelength];
  // The fields are in the order of DrawHead's nine labels: instrument number fourth and wavelength
  // last.
  return {h[HeadField::TestDate],      h[HeadField::Operator],   h[HeadField::ReagentLot],
          InstrumentNumber(wavelength), h[HeadField::IncubatorTemp], h[HeadField::WaterLot],
          h[HeadField::StandardLot],   h[HeadField::RoomTemp],   WavelengthShown(wavelength)};
}

}  // namespace tubalyx
