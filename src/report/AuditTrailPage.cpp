#include "report/AuditTrailPage.h"

#include <QDateTime>
#include <algorithm>
#include <memory>
#include <iterator>
#include <vector>

#include "base/Canvas.h"

namespace tubalyx {

namespace {

const QString kHei = QStringLiteral("黑体");
const QString kSong = QStringLiteral("宋体");

// Landscape A4 is 7016 × 4961 print units; the printer's own margin comes on top of these.
constexpr double kLeft = 350, kRight = 6666;
constexpr double kTableTop = 700, kBodyTop = 790, kBodyBottom = 4520, kFooterY = 4640;
constexpr double kCellHeight = 42, kLineHeight = 56, kRowGap = 16, kCellPadding = 24;

// Column widths in the trail window's order: sequence, time, user, workstation, action, table,
// record, field, old value, new value, reason. The record and the values get the room.
constexpr double kWidths[] = {220, 540, 380, 420, 400, 560, 1360, 420, 700, 700, 616};

// Any other number of columns shares the width equally.
std::vector<double> ColumnWidths(qsizetype columns) {
  if (columns == qsizetype(std::size(kWidths))) return {std::begin(kWidths), std::end(kWidths)};
  const qsizetype count = std::max<qsizetype>(columns, 1);
  return std::vector<double>(size_t(count), (kRight - kLeft) / double(count));
}

bool IsWide(char32_t c) { return c >= 0x1100; }

// One row laid out: every cell's lines, and how many lines the row needs.
struct WrappedRow {
  std::vector<QStringList> cells;
  int lines = 1;
};

// A run of a row's lines on one page.
struct Slice {
  int row;
  int firstLine;
  int lineCount;
};

struct Layout {
  AuditTrailPrint print;
  std::vector<double> widths;
  std::vector<WrappedRow> rows;
  std::vector<std::vector<Slice>> pages;
};

WrappedRow Wrap(const QStringList& texts, const std::vector<double>& widths) {
  WrappedRow row;
  for (size_t c = 0; c < widths.size(); ++c) {
    row.cells.push_back(WrapToWidth(texts.value(qsizetype(c)), widths[c] - kCellPadding, kCellHeight));
    row.lines = std::max(row.lines, int(row.cells.back().size()));
  }
  return row;
}

// Rows go onto a page while they fit; a row that does not fit starts the next page, and one
// taller than a whole page fills what is left and goes on over the following pages.
std::vector<std::vector<Slice>> Paginate(const std::vector<WrappedRow>& rows) {
  const int pageLines = int((kBodyBottom - kBodyTop) / kLineHeight);
  std::vector<std::vector<Slice>> pages(1);
  double y = kBodyTop;
  auto linesLeft = [&] { return int((kBodyBottom - y) / kLineHeight); };
  for (int r = 0; r < int(rows.size()); ++r) {
    int first = 0;
    int left = rows[size_t(r)].lines;
    if (left > linesLeft() && left <= pageLines && !pages.back().empty()) {
      pages.emplace_back();
      y = kBodyTop;
    }
    while (left > 0) {
      if (linesLeft() <= 0) {
        pages.emplace_back();
        y = kBodyTop;
      }
      const int here = std::min(left, linesLeft());
      pages.back().push_back({r, first, here});
      y += here * kLineHeight + kRowGap;
      first += here;
      left -= here;
    }
  }
  return pages;
}

void DrawHead(Canvas& canvas, const Layout& layout, int page) {
  const AuditTrailPrint& p = layout.print;
  canvas.setFont(kHei, 100);
  canvas.text({kLeft, 250}, QStringLiteral("审计追踪"));
  canvas.setFont(kSong, 50);
  canvas.text({kLeft, 420}, QStringLiteral("筛选：") + p.filterText);
  canvas.text({kLeft, 500}, QStringLiteral("打印时间：") + p.printTime);
  canvas.text({kLeft + 2600, 500}, p.note);
  canvas.text({kRight - 700, kFooterY}, QStringLiteral("第  %1/%2  页").arg(page + 1).arg(layout.pages.size()));
}

void DrawCaptions(Canvas& canvas, const Layout& layout) {
  canvas.setFont(kHei, 44);
  canvas.line({kLeft, kTableTop - 20}, {kRight, kTableTop - 20});
  double x = kLeft;
  for (size_t c = 0; c < layout.widths.size(); ++c) {
    canvas.text({x + kCellPadding / 2, kTableTop}, layout.print.captions.value(qsizetype(c)));
    x += layout.widths[c];
  }
  canvas.line({kLeft, kBodyTop - 20}, {kRight, kBodyTop - 20});
}

double DrawSlice(Canvas& canvas, const Layout& layout, const Slice& slice, double y) {
  const WrappedRow& row = layout.rows[size_t(slice.row)];
  double x = kLeft;
  for (size_t c = 0; c < layout.widths.size(); ++c) {
    const QStringList& lines = row.cells[c];
    for (int i = 0; i < slice.lineCount && slice.firstLine + i < lines.size(); ++i)
      canvas.text({x + kCellPadding / 2, y + i * kLineHeight}, lines[slice.firstLine + i]);
    x += layout.widths[c];
  }
  y += slice.lineCount * kLineHeight + kRowGap;
  canvas.line({kLeft, y - kRowGap / 2}, {kRight, y - kRowGap / 2});
  return y;
}

void DrawPage(Canvas& canvas, const Layout& layout, int page) {
  canvas.setPen(Qt::black, 2);
  DrawHead(canvas, layout, page);
  DrawCaptions(canvas, layout);
  canvas.setFont(kSong, kCellHeight);
  double y = kBodyTop;
  for (const Slice& slice : layout.pages[size_t(page)]) y = DrawSlice(canvas, layout, slice, y);
  if (layout.rows.empty()) canvas.text({kLeft + kCellPadding / 2, kBodyTop}, QStringLiteral("（无记录）"));
}

}  // namespace

QStringList WrapToWidth(const QString& text, double width, double height) {
  QStringList lines;
  for (const QString& paragraph : text.split('\n')) {
    QString line;
    double used = 0;
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
      // A character outside the basic plane is two halves that must stay together.
      const qsizetype length = paragraph[i].isHighSurrogate() && i + 1 < paragraph.size() ? 2 : 1;
      const QString unit = paragraph.mid(i, length);
      const double w = IsWide(unit.toUcs4().value(0)) ? height : 0.6 * height;
      if (used + w > width && !line.isEmpty()) {
        lines << line;
        line.clear();
        used = 0;
      }
      line += unit;
      used += w;
      i += length - 1;
    }
    lines << line;
  }
  return lines;
}

PageSource AuditTrailPages(AuditTrailPrint print) {
  auto layout = std::make_shared<Layout>();
  layout->widths = ColumnWidths(print.captions.size());
  for (const QStringList& texts : print.rows) layout->rows.push_back(Wrap(texts, layout->widths));
  layout->pages = Paginate(layout->rows);
  layout->print = std::move(print);
  PageSource source;
  source.title = QStringLiteral("审计追踪");
  source.pageCount = int(layout->pages.size());
  source.landscape = true;
  source.drawPage = [layout](int page, Canvas& canvas) { DrawPage(canvas, *layout, page); };
  return source;
}

}  // namespace tubalyx
