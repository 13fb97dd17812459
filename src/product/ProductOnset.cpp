/*
 * Finds a tube's onset from its readings and lost slots. A baseline is taken from the measured
 * readings among 13 to 15. A walk over the measured readings then finds the first fall below the
 * threshold, interpolated and given in seconds. ProductOnsetTime runs the same scan with no lost
 * slots.
 */
#include "product/ProductOnset.h"

#include <algorithm>

#include "kinetics/ReadingGaps.h"
#include "kinetics/Rounding.h"

namespace tubalyx {

ProductOnset FindProductOnset(std::span<const double> readings, const std::vector<int>& lost, double thresholdPercent,
                              int intervalSeconds) {
  const auto n = static_cast<int>(std::min<std::size_t>(readings.size(), kMaxProductReadings));
  if (n <= 15) return {};
  auto isLost = [&](int k) { return std::binary_search(lost.begin(), lost.end(), k); };
  // Readings past n count as 0, and that ends a tube that never falls. For example, with n = 20,
  // reading 20 at 0.8 of the baseline and a 50% threshold, reading 21 is 0: (20 + 0.3 / 0.8) x 10
  // s = 203.75, rounded to 204.
  auto reading = [&](int k) { return k <= n ? readings[size_t(k - 1)] : 0.0; };
  double sum = 0;
  int measured = 0;
  for (int k = 13; k <= 15; ++k)
    if (!isLost(k)) {
      sum += reading(k);
      ++measured;
    }
  if (measured == 0) return {std::nullopt, true};  // the baseline was never measured
  const double baseline = sum / measured;
  if (baseline == 0) return {};
  const double theta = thresholdPercent / 100;
  // The walk starts at the first measured reading and moves only through NextMeasured, so a
  // carried value in a lost slot is never taken as a crossing.
  for (int k = isLost(1) ? NextMeasured(lost, 1) : 1; k <= kMaxProductReadings; k = NextMeasured(lost, k)) {
    if (reading(k) == 0) break;
    const double rk = reading(k) / baseline;
    if (rk < theta) continue;
    const int next = NextMeasured(lost, k);
    // Readings that end in lost slots stopped before the run's time: no crossing can be told.
    if (next > n + 1 || (next > n && k < n)) return {std::nullopt, true};
    const double rNext = reading(next) / baseline;
    if (rNext >= theta) continue;
    if (!Bridged(k, next)) return {std::nullopt, true};
    return {RoundHalfEven((k + (next - k) * (theta - rk) / (rNext - rk)) * intervalSeconds), false};
  }
  return {};
}

std::optional<int> ProductOnsetTime(std::span<const double> readings, double thresholdPercent, int intervalSeconds) {
  return FindProductOnset(readings, {}, thresholdPercent, intervalSeconds).seconds;
}

}  // namespace tubalyx
