/*
 * Finds the measured neighbours of lost slots in the ascending lost list and turns readings into
 * measurements. A held reading stands as it is, a lost one bridged by the line between its
 * neighbours gets that line's value, and anything else gets no value. The baseline is the mean
 * over whichever of readings 13 to 15 can stand.
 */
#include "kinetics/ReadingGaps.h"

#include <algorithm>

namespace tubalyx {

int NextMeasured(const std::vector<int>& lost, int i) {
  int j = i + 1;
  // Skips the consecutive run of lost indexes after i: with lost {4, 5} and i = 3 the result is 6.
  for (auto at = std::lower_bound(lost.begin(), lost.end(), j); at != lost.end() && *at == j; ++at) ++j;
  return j;
}

int LastMeasuredAtOrBefore(const std::vector<int>& lost, int i) {
  while (i > 0 && std::binary_search(lost.begin(), lost.end(), i)) --i;
  return i;
}

std::optional<double> MeasuredReading(const Readings& readings, int i) {
  if (i < 1 || i > readings.count()) return std::nullopt;
  if (!readings.isLost(i)) return readings.at(i);
  const int before = LastMeasuredAtOrBefore(readings.lost(), i);
  const int after = NextMeasured(readings.lost(), i);
  // A before of 0 means the lost run starts at reading 1. With lost {5} and i = 5: before 4, after
  // 6, and 6 - 4 - 1 = 1 slot is bridged.
  if (before < 1 || after > readings.count() || !Bridged(before, after)) return std::nullopt;
  const double y1 = readings.at(before), y2 = readings.at(after);
  // Continuing the example: y1 = 100, y2 = 120 gives 100 + 20 * 1 / 2 = 110.
  return y1 + (y2 - y1) * (i - before) / (after - before);
}

std::optional<double> MeasuredBaseline(const Readings& readings) {
  // With no lost slots this equals the ordinary mean of readings 13 to 15.
  if (!readings.hasLost()) return readings.baseline();
  double sum = 0;
  int n = 0;
  for (int i = 13; i <= 15; ++i)
    if (const std::optional<double> v = MeasuredReading(readings, i)) {
      sum += *v;
      ++n;
    }
  if (n == 0) return std::nullopt;
  return sum / n;
}

}  // namespace tubalyx
