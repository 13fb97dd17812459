#pragma once
// Onset and mean times are whole seconds: nearest integer, a half going to the even neighbour.
#include <cmath>

namespace tubalyx {

inline double RoundHalfEvenValue(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction > 0.5) return lower + 1;
  if (fraction < 0.5) return lower;
  return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

// For values that are known to fit (times of at most 2000 readings, indices).
inline int RoundHalfEven(double value) { return static_cast<int>(RoundHalfEvenValue(value)); }

}  // namespace tubalyx
