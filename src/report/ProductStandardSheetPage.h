#pragma once
// The printed standard-curve sheet of a product run: the log-log picture of the run's curve
// redrawn at printer size, with the equation, the correlation and the concentration range.
#include <QString>

#include "product/StandardCurvePicture.h"
#include "report/PageSource.h"

namespace tubalyx {

class Canvas;

struct ProductStandardSheet {
  QString testDate;
  StandardCurvePlot plot;
  QString equation, correlation;
  QString printedAt;  // date and time of printing
  int scalePercent = 150;
};

void DrawProductStandardSheet(Canvas& canvas, const ProductStandardSheet& sheet);
PageSource ProductStandardSheetPages(const ProductStandardSheet& sheet);

}  // namespace tubalyx
