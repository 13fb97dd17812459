#pragma once
// What every printed document of the program hands to the print path: how many pages it has
// and how to draw page n on a Canvas. Pages are drawn in print units, 600 to the inch
// (the resolution the page layouts were made for); the backends map them to their device.
#include <QPageSize>
#include <QString>
#include <functional>

namespace tubalyx {

class Canvas;

inline constexpr int kPrintUnitsPerInch = 600;

struct PageSource {
  QString title;  // the document name the print queue shows
  int pageCount = 0;
  std::function<void(int page, Canvas& canvas)> drawPage;  // page 0 .. pageCount - 1
  QPageSize pageSize = QPageSize(QPageSize::A4);
  bool landscape = false;  // a wide table prints across the page
};

}  // namespace tubalyx
