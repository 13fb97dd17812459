#pragma once
// The run's kinetic curves as relative reading (percent of each well's baseline) against time,
// and the reaction temperature of every cycle in a strip below, drawn on any Canvas.
#include <QColor>
#include <QSize>
#include <QStringList>
#include <array>

#include "base/CurveColours.h"
#include "clinical/RunLength.h"

namespace tubalyx {

class Canvas;
class ClinicalRun;
class CurveChoice;
class WellReadingTable;

inline constexpr QSize kCurvePlotSize{729, 530};
inline constexpr QSize kTemperatureStripSize{729, 70};
// Minutes per grid division: the run length over ten divisions.
inline constexpr double kMinutesPerDivision = kRunSeconds / 60.0 / 10;

QColor WellCurveColour(int well);

// Clears the plot and draws its axes, grid, level labels and threshold lines.
void DrawCurveAxes(Canvas& canvas, double minutesPerDivision = kMinutesPerDivision);
// One well's curve; `labelled` writes the well number at its last point.
void DrawWellCurve(Canvas& canvas, int well, const WellReadingTable& readings, bool labelled,
                   double minutesPerDivision = kMinutesPerDivision);
// Clears the strip and draws its frame and the temperature of every completed cycle
// (three-digit texts in tenths of a degree; 37.0 °C where a text is not a number).
// The whole plot: axes and the curve of every shown well.
void DrawShownCurves(Canvas& canvas, const ClinicalRun& run, const CurveChoice& choice);
void DrawTemperatureStrip(Canvas& canvas, const QStringList& temperatures,
                          double minutesPerDivision = kMinutesPerDivision);

}  // namespace tubalyx
