#pragma once
// The standard-curve picture of the product analysis (650 x 450 units): concentration on a
// log10 axis over three decades, onset time on a log2 axis in minutes, the fitted points of the
// run's own standards and the curve over the standards' range.
#include <vector>

#include "product/StandardCurve.h"
#include "product/StandardSeries.h"
#include "base/Canvas.h"

namespace tubalyx {

struct StandardCurvePlot {
  StandardCurve curve;
  bool fileCurve = false;                // a loaded curve: blue, no points
  std::vector<StandardPoint> points;     // the run's fitted points (after merging)
  double longestOnsetSeconds = 0;        // run's own curve: longest onset among valid standards
  double tminSeconds = 0;                // file curve: mean onset at Cmin
  bool onPaper = false;                  // printed: no screen background
};

inline constexpr double kStandardCurvePictureWidth = 650;
inline constexpr double kStandardCurvePictureHeight = 450;

// Number of doubling steps on the time axis (1, 2, 4, ... minutes).
int TimeDivisions(const StandardCurvePlot& plot);

void DrawStandardCurve(Canvas& canvas, const StandardCurvePlot& plot);

}  // namespace tubalyx
