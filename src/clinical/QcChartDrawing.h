#pragma once
// The Levey-Jennings chart of a month's positive controls: the screen picture (881 × 353
// pixels, one SD = 35 pixels, one day = 24 pixels) and the printed chart with its heading.
#include "clinical/QualityControl.h"
#include "report/PageSource.h"

#include <vector>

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
  std::vector<QcLevelChart> levels = {};  // two or more: a second page with the z-score chart
};

void DrawQcPrint(Canvas& canvas, const QcChartPrint& print);
PageSource QcChartPages(const QcChartPrint& print);

// The combined z-score chart of the levels run in a month: each level's results as
// z = (x − target) / SD on the Levey-Jennings grid (lines at 0, ±1, ±2 and ±3 SD), each level its
// own mark, excluded results hollow, the rules judged across the levels.
void DrawQcZPicture(Canvas& canvas, const std::vector<QcLevelChart>& levels);

struct QcZChartPrint {
  std::vector<QcLevelChart> levels;
  QcHeading heading;
  int scale = 300;
};
void DrawQcZPrint(Canvas& canvas, const QcZChartPrint& print);

}  // namespace tubalyx
