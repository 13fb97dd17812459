#pragma once
// What a lost slot may and may not stand for, for every measure of a tube's readings (clinical
// and product alike). A reading the instrument never gave is never used as one: a single lost
// slot between two measured readings is bridged by the straight line between them (the
// interpolation the onset method already makes between neighbouring readings, over 20 s instead
// of 10 s), a longer gap is not bridged at all. An onset whose crossing falls in such a gap,
// or a tube whose readings stop before its measuring time without having crossed, is no result.
#include <optional>
#include <vector>

#include "kinetics/Readings.h"

namespace tubalyx {

// Lost slots between two measured readings that are still bridged.
inline constexpr int kBridgedLostSlots = 1;

// Whether measured readings `before` and `after` (indexes, before < after) are close enough
// for the straight line between them to stand for the slots in between.
inline bool Bridged(int before, int after) { return after - before - 1 <= kBridgedLostSlots; }

// The first reading after i that is not a lost one (may lie past the last reading).
int NextMeasured(const std::vector<int>& lost, int i);
// The last reading at or before i that is not a lost one (0 when there is none).
int LastMeasuredAtOrBefore(const std::vector<int>& lost, int i);

// Reading i as a measurement: the reading itself, or for a lost slot bridged between two
// measured readings the value of the line between them; no value inside a longer gap or past
// the readings.
std::optional<double> MeasuredReading(const Readings& readings, int i);

// The mean of readings 13 to 15 over those that can stand as measurements (all three without
// lost slots: the ordinary baseline); no value when none can.
std::optional<double> MeasuredBaseline(const Readings& readings);

// How an onset time stands.
enum class OnsetState {
  Measured,  // the crossing lies between measured readings (or no crossing: the readings ran their time)
  InGap,     // the crossing lies inside a gap of more than one lost slot, or the baseline was lost
};

}  // namespace tubalyx
