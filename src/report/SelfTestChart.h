#pragma once
// The self-test's temperature chart (592 x 234): time axis to 1800 s, the 36.5 / 37.0 / 37.5 °C
// reference lines, and the temperature of every cycle in blue.
#include <QSize>
#include <vector>

namespace tubalyx {

class Canvas;

inline constexpr QSize kSelfTestChartSize{592, 234};

// `temperatures` in tenths of a degree, one per cycle; `pixelsPerCycle` 2 at 10 s, 1 at 5 s.
void DrawSelfTestChart(Canvas& canvas, const std::vector<int>& temperatures, int pixelsPerCycle = 2);

}  // namespace tubalyx
