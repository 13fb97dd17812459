#pragma once
// The printed kinetic-curve sheet of a product run: the head of the run, the displayed tubes'
// curves over the chosen time and transmittance ranges in their screen colours, and the
// incubator temperature of every poll below. Report units at 100 %, scaled and cut to whole
// device units like the other product pages.
#include <QString>
#include <vector>

#include "product/ProductDataFile.h"
#include "report/PageSource.h"
#include "report/ProductCurvePicture.h"
#include "report/VerdictHead.h"

namespace tubalyx {

class Canvas;

struct KineticSheetTube {
  int tube = 0;
  bool excluded = false;
  std::vector<double> readings;
};

struct ProductKineticSheet {
  ProductHead head;
  QString printedAt;  // date and time of printing
  VerdictHead verdict;  // two lines under the head
  ProductCurveRanges ranges;
  std::vector<KineticSheetTube> tubes;  // the displayed ones
  int intervalSeconds = 10;
  std::vector<int> temperatures;  // tenths of a degree, one per poll
  int scalePercent = 150;
};

void DrawProductKineticSheet(Canvas& canvas, const ProductKineticSheet& sheet);
PageSource ProductKineticSheetPages(const ProductKineticSheet& sheet);

}  // namespace tubalyx
