#pragma once
// What the presence flags of a completed cycle do to the run's wells: a well without a tube
// gives no reading this cycle, and a well that held readings has had its tube pulled out;
// a well with a tube and no readings yet has just had one inserted. Both are written to the
// operation log with the logged-in user as operator.
#include <QList>
#include <QString>
#include <array>

#include "instrument/MeasurementCycle.h"

namespace tubalyx {

struct PresenceChanges {
  QList<int> pulled;    // wells (1..128) whose readings the run must discard
  QList<int> inserted;  // wells (1..128) whose tube was seen for the first time
};

// Sets the reading of every empty well in data to 0 and writes the log entries.
// readingCounts holds the run's reading count per well (index 0 = well 1).
PresenceChanges ApplyPresenceFlags(CycleData& data, const std::array<int, kWellCount>& readingCounts,
                                   const QString& operatorName);

}  // namespace tubalyx
