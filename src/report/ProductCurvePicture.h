#pragma once
// The kinetic curves of a stored product run (tab "动态曲线" of the analysis): each displayed
// tube's relative reading against minutes, inside the chosen time and transmittance ranges.
// The same drawing serves the screen picture and the printed curve sheet; only the frame
// (origin, division sizes, font) differs.
#include <QPointF>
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

// Where the plot sits: ten time divisions and seven transmittance divisions from the origin
// (where the axes meet), the axes possibly reaching past the last division.
struct CurvePlotFrame {
  QPointF origin{20, 500};
  double timeStep = 70, percentStep = 70;
  double timeAxis = 700, percentAxis = 490;
  double fontHeight = 11;
  bool screen = true;  // the screen picture: its background, captions "RT%" and "分钟" inside
};

void DrawProductCurves(Canvas& canvas, const ProductCurveRanges& ranges, const std::vector<PlottedTube>& tubes,
                       int intervalSeconds, const CurvePlotFrame& frame = {});

}  // namespace tubalyx
