/*
 * Forwards each Canvas call to a QPainter whose coordinates are scaled once at construction, so
 * layouts draw in their own units. Text is placed by its top-left corner.
 */
#include "report/PainterCanvas.h"

#include <QFontMetricsF>

namespace tubalyx {

PainterCanvas::PainterCanvas(QPainter& painter, double unitsToDevice, std::function<void()> nextPage)
    : painter_(painter), nextPage_(std::move(nextPage)) {
  // The scale stays on the painter after this canvas is gone. drawOne brackets it with save and
  // restore.
  painter_.scale(unitsToDevice, unitsToDevice);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void PainterCanvas::setFont(const QString& family, double height) {
  QFont font(family);
  // Heights are in layout units; the painter's scale turns them into device pixels.
  font.setPixelSize(std::max(1, qRound(height)));
  painter_.setFont(font);
}

void PainterCanvas::setPen(const QColor& color, double width) {
  QPen pen(color);
  pen.setWidthF(width);
  painter_.setPen(pen);
}

void PainterCanvas::text(const QPointF& at, const QString& text) {
  const QFontMetricsF metrics(painter_.font());
  // drawText puts the baseline at the point given. Adding the ascent makes `at` the top of the
  // text.
  painter_.drawText(at + QPointF(0, metrics.ascent()), text);
}

void PainterCanvas::line(const QPointF& from, const QPointF& to) { painter_.drawLine(from, to); }

void PainterCanvas::ellipse(const QRectF& bounds) {
  // No brush, so only the outline is drawn. save/restore give the caller its own brush back.
  painter_.save();
  painter_.setBrush(Qt::NoBrush);
  painter_.drawEllipse(bounds);
  painter_.restore();
}

void PainterCanvas::fillRect(const QRectF& rect, const QColor& color) { painter_.fillRect(rect, color); }

void PainterCanvas::newPage() {
  if (nextPage_) nextPage_();
}

}  // namespace tubalyx
