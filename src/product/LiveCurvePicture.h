#pragma once
// The live curves of a product run: each tube's relative reading (percent of its baseline)
// against the minutes of the detection time, and the incubator temperature in a strip below,
// drawn on any Canvas.
#include <QSize>
#include <QStringList>
#include <vector>

namespace tubalyx {

class Canvas;

inline constexpr QSize kLivePlotSize{730, 530};
inline constexpr QSize kLiveStripSize{730, 70};

// Clears the plot and draws axes, grid, labels and the 95 % line; the time axis spans the
// detection time in ten divisions.
void DrawLiveCurveAxes(Canvas& canvas, int detectionMinutes);
// One tube's curve from reading 15 to the one before the last; `labelled` writes the tube
// number at its end.
void DrawLiveCurve(Canvas& canvas, int tube, const std::vector<int>& readings, int detectionMinutes,
                   int intervalSeconds, bool labelled);
// Clears the strip, draws its frame and the temperature trace (tenths of a degree per poll).
void DrawLiveTemperature(Canvas& canvas, const QStringList& temperatures, int detectionMinutes, int intervalSeconds);

}  // namespace tubalyx
