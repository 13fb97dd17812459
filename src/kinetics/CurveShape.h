#pragma once
// Shape measures of a kinetic curve: where the last reading stands against the baseline, and
// how far the curve sags below its chord (the abnormal-curve check judges this).
#include <QString>

#include "kinetics/Diagnostics.h"
#include "kinetics/Readings.h"

namespace tubalyx {

// Relative reading of the last reading; 1.0 without data or without a positive baseline.
double LastRatio(const Readings& readings, Diagnostics& diagnostics);
double LastRatio(const QString& readingString, Diagnostics& diagnostics);

// Sag in percentage points of the curve below the chord from reading 30 to the 94 % onset
// reading, at the chord's midpoint; only for tubes that fell below 94 % within the item's run
// (360 readings for glucan, 450 for lipopolysaccharide). kSagNotComputed otherwise.
inline constexpr double kSagNotComputed = -100;
double CurveSag(const Readings& readings, const QString& item, Diagnostics& diagnostics);
double CurveSag(const QString& readingString, const QString& item, Diagnostics& diagnostics);

}  // namespace tubalyx
