#pragma once
// How a kinetic curve crosses readings that were lost: the stretch from the last measured
// reading before the gap to the first one after it is drawn dashed, so that a reader sees where
// the curve was measured and where it only joins its two ends. The values a lost slot carries
// are never drawn as points of the curve.
#include <QPointF>
#include <functional>

namespace tubalyx {

// Pixels drawn and pixels left open along a dashed stretch.
inline constexpr double kGapDash = 6;
inline constexpr double kGapSpace = 5;

// Calls `stroke` for every dash of the stretch from a to b, with whole-pixel ends; the last
// dash ends at b, shortened as needed.
void ForEachGapDash(QPointF a, QPointF b, const std::function<void(QPointF, QPointF)>& stroke);

}  // namespace tubalyx
