#pragma once
// The analysis's onset time of one tube: the first fall of its relative reading (reading over
// the mean of readings 13-15) from at or above the threshold to below it, interpolated between
// the two readings. The reading after the last one counts as 0, so a tube that never falls
// gets a time just past its last reading, which the range marks then show as ">".
#include <optional>
#include <span>

namespace tubalyx {

inline constexpr int kMaxProductReadings = 1440;

// `readings` are readings 1..N; no value when N <= 15 or the baseline is 0.
std::optional<int> ProductOnsetTime(std::span<const double> readings, double thresholdPercent, int intervalSeconds);

}  // namespace tubalyx
