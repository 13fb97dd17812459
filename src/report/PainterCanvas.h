#pragma once
// The canvas on a QPainter: a QImage for previews and screenshots, any QPagedPaintDevice (the
// printer the window set up, a PDF writer) for printed pages. Layout units are scaled by `unitsToDevice` (1 for a picture drawn in pixels).
#include <QFont>
#include <QPainter>
#include <QPen>
#include <functional>

#include "base/Canvas.h"

namespace tubalyx {

class PainterCanvas final : public Canvas {
 public:
  // `nextPage` is called by newPage(); none means a single-page surface.
  PainterCanvas(QPainter& painter, double unitsToDevice = 1, std::function<void()> nextPage = {});

  void setFont(const QString& family, double height) override;
  void setPen(const QColor& color, double width = 1) override;
  void text(const QPointF& at, const QString& text) override;
  void line(const QPointF& from, const QPointF& to) override;
  void ellipse(const QRectF& bounds) override;
  void fillRect(const QRectF& rect, const QColor& color) override;
  void newPage() override;

 private:
  QPainter& painter_;
  std::function<void()> nextPage_;
};

}  // namespace tubalyx
