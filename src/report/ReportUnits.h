#pragma once
// Printed pages are laid out in report units at a print scale of 100 %; this draws them on a
// canvas at the page's scale, rounding each position and font height to whole device units
// (to the nearest, or cut off as the product reports do).
#include <QString>
#include <cmath>

#include "base/Canvas.h"

namespace tubalyx {

class ReportUnits {
 public:
  enum class Rounding { Nearest, Truncate };
  ReportUnits(Canvas& canvas, int percent, Rounding rounding = Rounding::Nearest)
      : canvas_(canvas), factor_(percent / 100.0), rounding_(rounding) {}
  double operator()(double v) const {
    return rounding_ == Rounding::Nearest ? std::round(v * factor_) : std::trunc(v * factor_);
  }
  void font(const QString& family, double height) { canvas_.setFont(family, (*this)(height)); }
  void text(double x, double y, const QString& t) { canvas_.text({(*this)(x), (*this)(y)}, t); }
  void line(double x1, double y1, double x2, double y2) {
    canvas_.line({(*this)(x1), (*this)(y1)}, {(*this)(x2), (*this)(y2)});
  }

 private:
  Canvas& canvas_;
  double factor_;
  Rounding rounding_;
};

}  // namespace tubalyx
