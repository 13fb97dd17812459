/*
 * Draws a PageSource on a paged device, into a PDF file or onto an image, each page through a
 * PainterCanvas that scales print units to the device. DrawPages opens one QPainter for the whole
 * page range and starts a new device page before every page but the first. WritePdf sets up a PDF
 * writer and hands it to DrawAllPages. RenderPage paints a single page on a white image. Each
 * entry point installs the font substitutions first, so the layouts' Chinese font names resolve to
 * installed fonts.
 */
#include "report/PagedRendering.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "report/PainterCanvas.h"

namespace tubalyx {

void InstallPrintFontSubstitutes() {
  // A function-local static is initialised once, so later calls skip the lambda and insert no
  // substitution twice.
  static const bool installed = [] {
    const QString song = "AR PL UMing CN", kai = "AR PL UKai CN", hei = "WenQuanYi Zen Hei";
    const std::pair<const char*, QString> substitutes[] = {
        {"宋体", song}, {"宋体_GB2312", song}, {"楷体", kai}, {"楷体_GB2312", kai}, {"隶书", kai}, {"黑体", hei}};
    for (const auto& [name, family] : substitutes) QFont::insertSubstitution(QString::fromUtf8(name), family);
    return true;
  }();
  (void)installed;
}

namespace {

// Print units to device pixels, so a page looks the same on any resolution.
double unitsToDevice(const QPaintDevice& device) {
  // For example, a 300 dpi device gives 0.5, so 7016 units come to 3508 pixels.
  return double(device.logicalDpiX()) / kPrintUnitsPerInch;
}

void drawOne(QPainter& painter, const PageSource& source, int page, double scale) {
  // The save and restore undo the scale that PainterCanvas puts on the painter. Without them the
  // scale would pile up from page to page.
  painter.save();
  PainterCanvas canvas(painter, scale);
  source.drawPage(page, canvas);
  painter.restore();
}

}  // namespace

bool DrawPages(QPagedPaintDevice& device, const PageSource& source, int first, int last) {
  InstallPrintFontSubstitutes();
  QPainter painter;
  if (!painter.begin(&device)) return false;
  for (int page = first; page <= last; ++page) {
    // The range first..last draws last − first + 1 pages. A range with last < first draws none.
    if (page > first) device.newPage();
    drawOne(painter, source, page, unitsToDevice(device));
  }
  return painter.end();
}

// Through a temporary file and a rename: a failed write never leaves half a PDF.
bool WritePdf(const QString& path, const PageSource& source, QString* error) {
  QSaveFile file(path);
  bool drawn = false;
  if (file.open(QIODevice::WriteOnly)) {
    QPdfWriter writer(&file);
    // Resolution equals the print units per inch.
    writer.setResolution(kPrintUnitsPerInch);
    writer.setTitle(source.title);
    writer.setCreator("Tubalyx");
    writer.setPageSize(source.pageSize);
    writer.setPageOrientation(source.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // With zero margins the layouts' positions are measured from the paper edge.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    drawn = DrawAllPages(writer, source);
  }
  // commit renames the temporary file into place. It is not tried when drawing failed.
  if (drawn && file.commit()) return true;
  if (error) *error = "无法写入文件：" + path + (file.errorString().isEmpty() ? "" : "（" + file.errorString() + "）");
  return false;
}

QImage RenderPage(const PageSource& source, int page, int dotsPerInch) {
  InstallPrintFontSubstitutes();
  QSize size = source.pageSize.sizePixels(dotsPerInch);
  // sizePixels gives the portrait size; swapping width and height gives landscape.
  if (source.landscape) size.transpose();
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
  image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // At 150 dpi the scale is 0.25.
  drawOne(painter, source, page, double(dotsPerInch) / kPrintUnitsPerInch);
  return image;
}

}  // namespace tubalyx
