#pragma once
// The clinical run's fixed lengths: 75 minutes of readings every 10 seconds.
#include "instrument/InstrumentReplies.h"  // kWellCount

namespace tubalyx {

inline constexpr int kReadingSeconds = 10;
inline constexpr int kRunSeconds = 4500;            // lipopolysaccharide measuring time
inline constexpr int kGlucanSeconds = 3600;         // glucan measuring time
inline constexpr int kFullRunReadings = kRunSeconds / kReadingSeconds;  // 450

}  // namespace tubalyx
