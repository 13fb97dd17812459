/*
 * Each Canvas call appends one text entry to calls_ in call order. Points are written as "x,y" and
 * sizes as "wxh" using QString's default number text, so a test can compare the entries or filter
 * them by kind.
 */
#include "report/RecordingCanvas.h"

namespace tubalyx {

namespace {
// QString::arg writes whole doubles without decimals, so the point (20, 430) is recorded as
// "20,430".
QString Point(const QPointF& p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }
QString Size(const QSizeF& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
}  // namespace

void RecordingCanvas::setFont(const QString& family, double height) {
  calls_ << QStringLiteral("font %1 %2").arg(family).arg(height);
}

void RecordingCanvas::setPen(const QColor& color, double width) {
  calls_ << QStringLiteral("pen %1 %2").arg(color.name()).arg(width);
}

void RecordingCanvas::text(const QPointF& at, const QString& text) {
  calls_ << QStringLiteral("text %1 %2").arg(Point(at), text);
}

void RecordingCanvas::line(const QPointF& from, const QPointF& to) {
  calls_ << QStringLiteral("line %1 %2").arg(Point(from), Point(to));
}

void RecordingCanvas::ellipse(const QRectF& bounds) {
  // An ellipse is recorded by its top-left corner and its size, not by its two corners.
  calls_ << QStringLiteral("ellipse %1 %2").arg(Point(bounds.topLeft()), Size(bounds.size()));
}

void RecordingCanvas::fillRect(const QRectF& rect, const QColor& color) {
  calls_ << QStringLiteral("fill %1 %2 %3").arg(Point(rect.topLeft()), Size(rect.size()), color.name());
}

void RecordingCanvas::newPage() { calls_ << QStringLiteral("page"); }

// An entry matches when it is exactly `kind` or starts with `kind` and a space. So "page" finds
// only page breaks, and a partial word such as "te" finds nothing.
QStringList RecordingCanvas::callsOf(const QString& kind) const {
  QStringList found;
  for (const QString& call : calls_)
    if (call.startsWith(kind + QLatin1Char(' ')) || call == kind) found << call;
  return found;
}

}  // namespace tubalyx
