#include "clinical/WellReadingTable.h"

#include <algorithm>
#include <cmath>

namespace tubalyx {

namespace {

// A reading that the offset would make negative is kept as a small positive value, so a
// corrected well never looks like an empty one.
constexpr std::int32_t kNegativeReplacement = 100;
constexpr double kJump = 0.015;
constexpr double kLevel = 0.002;

std::int32_t NonNegative(std::int64_t value) {
  return value < 0 ? kNegativeReplacement : static_cast<std::int32_t>(value);
}

}  // namespace

void WellReadingTable::addReading(std::int32_t raw, int capacity) {
  if (count() >= capacity) return;
  values_.push_back(NonNegative(std::int64_t(raw) - offset_));
  correctJumps();
}

void WellReadingTable::carryForward(int capacity) {
  if (count() == 0 || count() >= capacity) return;
  values_.push_back(values_.back());
  gaps_.push_back(count());
}

bool WellReadingTable::gapInLast(int readings) const {
  return !gaps_.empty() && gaps_.back() > count() - readings;
}

void WellReadingTable::shiftLast(int readings, std::int32_t delta) {
  for (int i = count() - readings + 1; i <= count(); ++i)
    values_[i - 1] = NonNegative(std::int64_t(values_[i - 1]) - delta);
}

void WellReadingTable::correctJumps() {
  const int n = count();
  const std::int64_t sum = std::int64_t(at(13)) + at(14) + at(15);
  if (n <= 18 || at(15) <= 0 || sum <= 0) return;
  // A carried reading is no measurement: a real one after it is no spike or step.
  if (gapInLast(4)) return;
  const auto relative = [&](int i) { return 3.0 * at(i) / double(sum); };
  const double a = relative(n - 3), b = relative(n - 2), c = relative(n - 1), d = relative(n);
  if ((b - c) * (c - d) < 0 && std::abs(b - c) > kJump && std::abs(c - d) > kJump) {
    values_[n - 2] = static_cast<std::int32_t>((std::int64_t(at(n - 2)) + at(n)) / 2);
  } else if (b - a > kJump && std::abs(b - c) < kLevel && std::abs(c - d) < kLevel) {
    // The stored readings already carry the old offset: only the new step is taken off.
    const std::int32_t step = at(n - 2) - at(n - 3);
    offset_ += step;
    shiftLast(3, step);
  } else if (b - c > kJump && std::abs(a - b) < kLevel && std::abs(c - d) < kLevel) {
    const std::int32_t step = at(n - 1) - at(n - 2);
    offset_ += step;
    shiftLast(2, step);
  }
}

Readings WellReadingTable::asReadings(int fullLength) const {
  int measured = count();
  for (auto g = gaps_.rbegin(); g != gaps_.rend() && *g == measured; ++g) --measured;
  std::vector<std::int32_t> copy(values_.begin(), values_.begin() + measured);
  if (measured == fullLength) copy.push_back(offset_);
  Readings readings = Readings::fromValues(std::move(copy));
  for (int g : gaps_)
    if (g <= measured) readings.markLost(g);
  return readings;
}

}  // namespace tubalyx
