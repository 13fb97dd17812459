#pragma once
// The analysis's onset time of one tube: the first fall of its relative reading (reading over
// the mean of readings 13-15) from at or above the threshold to below it, interpolated between
// the two readings. The reading after the last one counts as 0, so a tube that never falls
// gets a time just past its last reading, which the range marks then show as ">".
//
// Lost slots (readings the instrument never gave, carried in the file) are stepped over: a
// crossing with one lost slot between its measured readings is interpolated over both steps;
// one in a longer gap, or readings that stop in lost slots before they crossed, give no onset
// time but the mark that the tube's readings are missing.
#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace tubalyx {

inline constexpr int kMaxProductReadings = 1440;

// The onset cell of a tube whose onset fell in a gap of lost readings.
inline const QString kOnsetInGapMark = QStringLiteral("读数缺失");

struct ProductOnset {
  std::optional<int> seconds;
  bool inGap = false;  // the crossing (or the end of the readings) lies in lost slots
};

// `readings` are readings 1..N, `lost` the lost ones (1-based, ascending); no value when
// N <= 15 or the baseline is 0.
ProductOnset FindProductOnset(std::span<const double> readings, const std::vector<int>& lost, double thresholdPercent,
                              int intervalSeconds);
std::optional<int> ProductOnsetTime(std::span<const double> readings, double thresholdPercent, int intervalSeconds);

}  // namespace tubalyx
