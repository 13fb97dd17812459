/*
 * Cuts the segment a→b into kGapDash-pixel dashes spaced kGapSpace apart, with ends rounded to
 * whole pixels.
 */
#include "clinical/GapStroke.h"

#include <algorithm>
#include <cmath>

namespace tubalyx {

void ForEachGapDash(QPointF a, QPointF b, const std::function<void(QPointF, QPointF)>& stroke) {
  const QPointF along = b - a;
  const double length = std::hypot(along.x(), along.y());
  const auto at = [&](double distance) {
    const QPointF p = a + along * (distance / length);
    return QPointF(std::round(p.x()), std::round(p.y()));
  };
  // This also covers a zero-length segment, which would otherwise divide by zero in at.
  if (length <= kGapDash) {
    stroke(a, b);
    return;
  }
  // A new dash starts every 11 px, so a length of 20 gives dashes 0–6 and 11–17.
  for (double from = 0; from < length; from += kGapDash + kGapSpace)
    stroke(at(from), at(std::min(from + kGapDash, length)));
}

}  // namespace tubalyx
