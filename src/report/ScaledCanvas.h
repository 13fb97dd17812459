#pragma once
// A picture made for the screen drawn again on a printed page: every position, font height
// and pen width of the picture's own units is multiplied by `factor` and moved to `origin`.
#include "base/Canvas.h"

namespace tubalyx {

class ScaledCanvas final : public Canvas {
 public:
  ScaledCanvas(Canvas& page, QPointF origin, double factor) : page_(page), origin_(origin), factor_(factor) {}

  void setFont(const QString& family, double height) override { page_.setFont(family, height * factor_); }
  void setPen(const QColor& color, double width = 1) override { page_.setPen(color, width * factor_); }
  void text(const QPointF& at, const QString& text) override { page_.text(map(at), text); }
  void line(const QPointF& from, const QPointF& to) override { page_.line(map(from), map(to)); }
  void ellipse(const QRectF& bounds) override { page_.ellipse({map(bounds.topLeft()), map(bounds.bottomRight())}); }
  void fillRect(const QRectF& rect, const QColor& color) override {
    page_.fillRect({map(rect.topLeft()), map(rect.bottomRight())}, color);
  }
  void newPage() override { page_.newPage(); }

 private:
  QPointF map(const QPointF& p) const { return origin_ + p * factor_; }

  Canvas& page_;
  QPointF origin_;
  double factor_;
};

}  // namespace tubalyx
