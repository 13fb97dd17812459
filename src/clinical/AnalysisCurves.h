#pragma once
// The curve page of the clinical analysis: the stored curves of one run as relative reading
// (percent of baseline) against time, within chosen time and transmittance ranges, on any
// Canvas.
#include <QColor>
#include <QSize>

namespace tubalyx {

class Canvas;
class CurveStore;

inline constexpr QSize kAnalysisPlotSize{740, 530};

// Time in minutes, transmittance in percent, as the range controls give them.
struct CurveRanges {
  int timeFrom = 0, timeTo = 75;
  int levelFrom = 40, levelTo = 110;
  static CurveRanges restored() { return {0, 60, 40, 110}; }
};

QColor SlotCurveColour(int slot);

// Axes, grid, range labels and threshold lines, then every visible slot. `labelled` writes
// each result's label at the end of its first curve.
void DrawAnalysisCurves(Canvas& canvas, const CurveStore& store, const CurveRanges& ranges, bool labelled);

}  // namespace tubalyx
