#pragma once
// Demonstration lots that agree with the simulated tube reader: the simulator turns a tube's
// concentration into its onset time (relative reading 0.95) through a log-log curve, and its
// reading then falls as 1 - 0.05 * e^(slope * minutes past onset). From that model each lot
// gets its 95, 94, 90 and 85 % curves in the stored form (quadratic in lg C) and its
// optical-density curve at the item's read time.
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "DemoCurves.h"

namespace tubalyx {

struct SimulatedCurve {
  QString name;      // "endotoxin", "glucan": the scenario's name, which tells the item
  double a = 0;      // log10(onset seconds) = a + b * log10(concentration)
  double b = 0;
  double slope = 0;  // mean slope of the scenario's tubes on this curve (0.15 when none)
  // Half the lowest and twice the highest concentration of those tubes: the curve's range.
  // Zero when no tube uses the curve: then it spans onsets from the item's time down to 300 s.
  double lowestConc = 0, highestConc = 0;
};

// The [curves] of a scenario file, each with the mean slope of the wells that use it.
QList<SimulatedCurve> ReadScenarioCurves(const QString& scenarioPath, QString* error = nullptr);

// The lot for a simulated curve whose name holds "glucan" or "endotoxin"; none otherwise.
// Concentrations follow the item's units: EU/mL, and ng/mL for glucan (shown as pg/mL).
std::optional<DemoLot> DemoLotFor(const SimulatedCurve& curve, const QDate& date);

}  // namespace tubalyx
