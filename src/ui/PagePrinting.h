#pragma once
// The window side of the one print path: every printed page of the program comes here as a
// PageSource and is offered on the system printer (print dialog, one print job per page), in
// a print preview, and as a PDF file. A window attaches it to its print button with one call.
#include <QString>
#include <functional>

#include "report/PageSource.h"

class QPushButton;
class QWidget;

namespace tubalyx {
class Prompter;
}

namespace tubalyx::ui {

inline const QString kPrintAction = QStringLiteral("打印...");
inline const QString kNoPrinterAction = QStringLiteral("打印（未配置打印机）");
inline const QString kPreviewAction = QStringLiteral("打印预览...");
inline const QString kPdfAction = QStringLiteral("保存为PDF...");

// The pages as they are at the moment of the click; std::nullopt-like empty source (no pages)
// when the window refused (it has told the user why).
using PageSourceFactory = std::function<PageSource()>;

// Gives the button a menu with print, preview and save-as-PDF. Without a configured printer the
// print entry says so and is disabled; preview and PDF still work. `notPrinted`, when given, is
// shown when the print dialog was cancelled or the printer took nothing.
void OfferPrinting(QPushButton* button, PageSourceFactory pages, Prompter& prompter, QString pdfName,
                   QString notPrinted = {});

bool PrinterAvailable();
// The system print dialog, then one print job per page. False when cancelled or nothing printed.
bool PrintPages(QWidget* parent, const PageSource& source);
void PreviewPages(QWidget* parent, const PageSource& source);
// Asks for a file (default in the Documents folder) and writes the PDF; a failure is told.
bool SavePagesAsPdf(const PageSource& source, Prompter& prompter, const QString& pdfName);

}  // namespace tubalyx::ui
