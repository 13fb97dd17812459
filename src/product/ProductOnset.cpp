#include "product/ProductOnset.h"

#include "kinetics/Rounding.h"

namespace tubalyx {

std::optional<int> ProductOnsetTime(std::span<const double> readings, double thresholdPercent, int intervalSeconds) {
  const auto n = static_cast<int>(std::min<std::size_t>(readings.size(), kMaxProductReadings));
  if (n <= 15) return std::nullopt;
  const double baseline = (readings[12] + readings[13] + readings[14]) / 3;
  if (baseline == 0) return std::nullopt;
  auto reading = [&](int k) { return k <= n ? readings[size_t(k - 1)] : 0.0; };
  const double theta = thresholdPercent / 100;
  for (int k = 1; k <= kMaxProductReadings; ++k) {
    if (reading(k) == 0) break;
    const double rk = reading(k) / baseline;
    if (rk < theta) continue;
    const double next = reading(k + 1) / baseline;
    if (next < theta) return RoundHalfEven((k + (theta - rk) / (next - rk)) * intervalSeconds);
  }
  return std::nullopt;
}

}  // namespace tubalyx
