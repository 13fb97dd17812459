/*
 * Prints, previews and saves as PDF the pages a PageSource describes. Each path first sets up a
 * high-resolution QPrinter with the same document name, page size and orientation through
 * prepare(), then hands the drawing to DrawPages, DrawAllPages or WritePdf. OfferPrinting ties the
 * three paths to a button's menu. On each click it asks the window's factory for fresh pages and
 * does nothing when the factory returns none.
 */
#include "ui/PagePrinting.h"

#include <QDir>
#include <QMenu>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include "base/Prompter.h"
#include "report/PagedRendering.h"

namespace tubalyx::ui {

namespace {

void prepare(QPrinter& printer, const PageSource& source) {
  printer.setDocName(source.title);
  printer.setPageSize(source.pageSize);
  printer.setPageOrientation(source.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // Not full page, so drawing coordinates start at the printable area inside the printer's
  // margins.
  printer.setFullPage(false);
}

QString documentsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder.isEmpty() ? QDir::homePath() : folder;
}

}  // namespace

bool PrinterAvailable() { return !QPrinterInfo::availablePrinters().isEmpty(); }

bool PrintPages(QWidget* parent, const PageSource& source) {
  // With no pages, this returns false without showing the print dialog.
  if (source.pageCount <= 0) return false;
  QPrinter printer(QPrinter::HighResolution);
  prepare(printer, source);
  QPrintDialog dialog(&printer, parent);
  // With no page range offered, every page of the source is printed.
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Each page is its own print job, so a jam or a cancelled job costs one page only.
  bool printed = true;
  // DrawPages is called before the && so a failed page does not skip the remaining ones; the
  // result is false if any page failed.
  for (int page = 0; page < source.pageCount; ++page) printed = DrawPages(printer, source, page, page) && printed;
  return printed;
}

void PreviewPages(QWidget* parent, const PageSource& source) {
  QPrinter printer(QPrinter::HighResolution);
  prepare(printer, source);
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(source.title);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&source](QPrinter* target) { DrawAllPages(*target, source); });
  preview.resize(900, 700);
  preview.exec();
}

bool SavePagesAsPdf(const PageSource& source, Prompter& prompter, const QString& pdfName) {
  const QString path = prompter.saveFile("保存为PDF", QDir(documentsFolder()).filePath(pdfName), "PDF 文件 (*.pdf)");
  // An empty path means the save dialog was cancelled.
  if (path.isEmpty()) return false;
  QString error;
  if (WritePdf(path, source, &error)) return true;
  prompter.error(error);
  return false;
}

void OfferPrinting(QPushButton* button, PageSourceFactory pages, Prompter& prompter, QString pdfName,
                   QString notPrinted) {
  auto* menu = new QMenu(button);
  // PrinterAvailable is checked once, when the menu is built; a printer added later shows only in
  // a menu built later.
  QAction* print = menu->addAction(PrinterAvailable() ? kPrintAction : kNoPrinterAction);
  print->setEnabled(PrinterAvailable());
  QAction* preview = menu->addAction(kPreviewAction);
  QAction* pdf = menu->addAction(kPdfAction);
  QWidget* parent = button->window();
  // The lambdas copy pages, parent and the texts but keep prompter by reference, so the prompter
  // must outlive the button.
  QObject::connect(print, &QAction::triggered, button, [=, &prompter] {
    const PageSource source = pages();
    if (source.pageCount > 0 && !PrintPages(parent, source) && !notPrinted.isEmpty()) prompter.error(notPrinted);
  });
  QObject::connect(preview, &QAction::triggered, button, [=] {
    const PageSource source = pages();
    if (source.pageCount > 0) PreviewPages(parent, source);
  });
  QObject::connect(pdf, &QAction::triggered, button, [=, &prompter] {
    const PageSource source = pages();
    if (source.pageCount > 0) SavePagesAsPdf(source, prompter, pdfName);
  });
  button->setMenu(menu);
}

}  // namespace tubalyx::ui
