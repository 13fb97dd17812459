/*
 * Compares each well's presence flag in this cycle with the readings the run already holds for
 * that well, and reports which wells were pulled and which were inserted.
 */
#include "instrument/TubePresence.h"

#include "log/OperationLog.h"

namespace tubalyx {

PresenceChanges ApplyPresenceFlags(CycleData& data, const std::array<int, kWellCount>& readingCounts,
                                   const QString& operatorName) {
  PresenceChanges changes;
  for (int index = 0; index < kWellCount; ++index) {
    const int well = index + 1;
    if (!data.present[index]) {
      data.readings[index] = 0;
      // A well that was empty before as well logs nothing: only a well that held readings counts
      // as pulled.
      if (readingCounts[index] > 0) {
        changes.pulled << well;
        AddLogEntry(operatorName, QStringLiteral("第%1管试管拔出;").arg(well));
      }
    } else if (readingCounts[index] == 0) {
      changes.inserted << well;
      AddLogEntry(operatorName, QStringLiteral("第%1孔插管;").arg(well));
    }
  }
  return changes;
}

}  // namespace tubalyx
