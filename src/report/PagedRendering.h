#pragma once
// The window-free half of the print path: a PageSource drawn on any QPagedPaintDevice (a
// printer the window set up, a PDF writer) or on an image, with the fonts of the layouts mapped
// to the installed Chinese fonts.
#include <QImage>
#include <QString>

#include "report/PageSource.h"

class QPagedPaintDevice;

namespace tubalyx {

// The layouts' font names (宋体, 楷体_GB2312, 隶书, ...) to installed fonts. Idempotent.
void InstallPrintFontSubstitutes();

// Draws pages [first, last] on the device (its page size as the caller or the print dialog set
// it), one device page each. False when the device cannot be painted on.
bool DrawPages(QPagedPaintDevice& device, const PageSource& source, int first, int last);
inline bool DrawAllPages(QPagedPaintDevice& device, const PageSource& source) {
  return DrawPages(device, source, 0, source.pageCount - 1);
}

// Every page into one PDF file, exactly as the printer gets them. False with *error when the
// file cannot be written (nothing is left behind then).
bool WritePdf(const QString& path, const PageSource& source, QString* error = nullptr);

// One page as a white image of the page size at `dotsPerInch` (previews, screenshots, tests).
QImage RenderPage(const PageSource& source, int page, int dotsPerInch);

}  // namespace tubalyx
