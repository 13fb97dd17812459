#pragma once
// The printed audit trail: landscape A4 pages with a head (title, the filter in words, the print
// time, a note such as how many rows), a table of the rows with old and new value side by side,
// and "第 n/N 页". A text too long for its column wraps onto further lines of the same row, and a
// row taller than what is left of a page goes on at the top of the next: nothing is cut off.
// Positions and font heights in print units (600 to the inch).
#include <QList>
#include <QString>
#include <QStringList>

#include "report/PageSource.h"

namespace tubalyx {

struct AuditTrailPrint {
  QString filterText;
  QString printTime;
  QString note;
  QStringList captions;     // one per column, the trail window's order
  QList<QStringList> rows;  // texts per row, as many as captions
};

// A text broken into lines no wider than `width` at font height `height` (a wide character
// counts one height, any other 0.6), at its own line breaks too; one empty line for no text.
QStringList WrapToWidth(const QString& text, double width, double height);

// Every row on as many pages as it takes (one page with the head alone when there are none).
PageSource AuditTrailPages(AuditTrailPrint print);

}  // namespace tubalyx
