#pragma once
// The Levey-Jennings chart of a month's positive controls: the screen picture (881 × 353
// pixels, one SD = 35 pixels, one day = 24 pixels) and the printed chart with its heading.
#include "clinical/QualityControl.h"
#include "report/PageSource.h"

namespace tubalyx {

class Canvas;

inline constexpr int kQcPictureWidth = 881;
inline constexpr int kQcPictureHeight = 353;

// The chart's y of a value: the target on line 4 ("x"), 35 units per SD above or below,
// rounded half to even, from an origin whose y is `originY`.
double QcPointY(double value, double target, double sd, double originY);

void DrawQcPicture(Canvas& canvas, const QcChartData& chart);

struct QcChartPrint {
  QcChartData chart;
  QcHeading heading;
  int scale = 300;  // positions go to the page as v × scale / 60
};

void DrawQcPrint(Canvas& canvas, const QcChartPrint& print);
PageSource QcChartPages(const QcChartPrint& print);

}  // namespace tubalyx
