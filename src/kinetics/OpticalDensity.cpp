/*
 * Computes a tube's optical density at a read time as minus the decimal logarithm of its reading
 * over its baseline, with 0 meaning no value, and combines three replicate tubes into their values
 * and a mean. The string overloads parse with Readings::parse and forward. Lost slots are handled
 * through MeasuredReading and MeasuredBaseline, so gaps give 0 rather than a held value.
 */
#include "kinetics/OpticalDensity.h"

#include <cmath>

#include "kinetics/ReadingGaps.h"
#include "kinetics/Replicates.h"
#include "kinetics/Rounding.h"

namespace tubalyx {

double TubeOD(const Readings& readings, double timeSeconds) {
  // Reading 16 is the first after the baseline slots 13 to 15, and at() gives 0 past the readings
  // held, so a tube with fewer than 16 readings has no value.
  if (readings.at(16) <= 0) return 0;
  const std::optional<double> baseline = MeasuredBaseline(readings);
  if (!baseline || *baseline <= 0 || !std::isfinite(timeSeconds)) return 0;  // no logarithm without a baseline
  // The time maps to a reading index by tenths rounded half to even: 25 s gives 2.5, which becomes
  // 2; 35 s gives 3.5, which becomes 4.
  const double index = RoundHalfEvenValue(timeSeconds / 10);
  if (index < 1 || index > Readings::kMaxReadings) return 0;
  // A reading lost in a longer gap has no value, as a missing one.
  const double reading = MeasuredReading(readings, static_cast<int>(index)).value_or(0);
  if (reading <= 0) return 0;
  // With a baseline of 1000 and a reading of 100: -lg(0.1) = 1.
  return -std::log10(reading / *baseline);
}

double TubeOD(const QString& readingString, double timeSeconds) {
  return TubeOD(Readings::parse(readingString), timeSeconds);
}

ReplicateODs MeanOD(const Readings& s1, const Readings& s2, const Readings& s3, double timeSeconds) {
  ReplicateODs ods;
  ods.od1 = TubeOD(s1, timeSeconds);
  ods.od2 = TubeOD(s2, timeSeconds);
  ods.od3 = TubeOD(s3, timeSeconds);
  // A zero here counts as no value in the mean's choice of replicates.
  ods.mean = ReplicateMean(ods.od1, ods.od2, ods.od3);
  return ods;
}

ReplicateODs MeanOD(const QString& s1, const QString& s2, const QString& s3, double timeSeconds) {
  return MeanOD(Readings::parse(s1), Readings::parse(s2), Readings::parse(s3), timeSeconds);
}

QString ODCoeff(double, double, double, double) { return QStringLiteral("0"); }

}  // namespace tubalyx
