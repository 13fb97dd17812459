#pragma once
// The kinetic curves of a stored product run (tab "动态曲线" of the analysis): each displayed
// tube's relative reading against minutes, inside the chosen time and transmittance ranges.
#include <QSize>
#include <QString>
#include <vector>

namespace tubalyx {

class Canvas;

inline constexpr QSize kProductCurvePlotSize{740, 530};

struct ProductCurveRanges {
  double fromMinutes = 0, toMinutes = 60;   // "时间" 0-1430 .. 10-1440
  double lowPercent = 40, highPercent = 110;  // "透光度" 0-100 .. 10-110
};

struct PlottedTube {
  int tube = 0;
  bool excluded = false;  // drawn in light grey
  const std::vector<double>* readings = nullptr;
};

void DrawProductCurves(Canvas& canvas, const ProductCurveRanges& ranges, const std::vector<PlottedTube>& tubes,
                        int intervalSeconds);

}  // namespace tubalyx
