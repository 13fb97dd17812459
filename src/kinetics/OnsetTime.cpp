/*
 * Scans a tube's readings from reading 16 on, relative to MeasuredBaseline, for the first step
 * that falls below the threshold. Lost readings are stepped over through NextMeasured, and the
 * crossing is interpolated in seconds at 10 s per reading. MeanTime runs this scan on three
 * replicate tubes and combines their times through ReplicateMean. TimeCoeff turns those times and
 * the rounded mean into a percent coefficient of variation. A case that cannot be computed yields
 * a time of 0 or a line on the Diagnostics.
 */
#include "kinetics/OnsetTime.h"

#include <cmath>

#include "kinetics/NumberText.h"
#include "kinetics/Replicates.h"
#include "kinetics/Rounding.h"

namespace tubalyx {

namespace {
constexpr int kFirstScannedReading = 16;
constexpr int kLastScannedReading = Readings::kMaxReadings - 1;
}  // namespace

TubeOnset FindTubeOnset(const Readings& readings, double thresholdPercent, Diagnostics& diagnostics) {
  // No data: 0 seconds, Measured, not crossed.
  if (readings.at(kFirstScannedReading) <= 0) return {};
  const std::optional<double> baseline = MeasuredBaseline(readings);
  if (!baseline) return {0, OnsetState::InGap};  // the baseline itself was never measured
  const double yav = *baseline;
  if (yav <= 0) {
    // No relative readings exist; an onset time here would read as the earliest, strongest
    // reaction, so the tube counts as having no data.
    diagnostics.note(QStringLiteral("if yav<>0 then begin y1:=Dtmp[i]/yav;  y2:=Dtmp[i+1]/yav;end"));
    return {};
  }
  const std::vector<int>& lost = readings.lost();
  // thresholdPercent is a double, so 94 gives 0.94 with no integer division.
  const double thr = thresholdPercent / 100;
  double r = 0;
  int i = readings.isLost(kFirstScannedReading) ? NextMeasured(lost, kFirstScannedReading) : kFirstScannedReading;
  for (; i <= kLastScannedReading; ) {
    const int j = NextMeasured(lost, i);  // i + 1 unless lost readings follow
    const double t = 10.0 * i;
    // r keeps the time of the last reading reached; that time is returned when no crossing is
    // found.
    r = t;
    // A next measured index past kMaxReadings ends the scan, with r at reading i.
    if (j > Readings::kMaxReadings) break;
    const double y1 = readings.at(i) / yav;
    const double y2 = readings.at(j) / yav;
    if (std::fabs(y2) < 1e-6) break;  // next reading missing or zero: never interpolate to it
    if (y1 >= thr && y2 < thr) {
      // When Bridged(i, j) is false, the crossing lies in a gap that cannot be interpolated: it is
      // reported InGap at the time of reading i, still counted as crossed.
      if (!Bridged(i, j)) return {RoundHalfEven(t), OnsetState::InGap, true};
      // Example at 94 %: i=50, j=51, y1=0.96, y2=0.92 gives 500 + 10*(0.94-0.96)/(0.92-0.96) = 505
      // s. With one lost slot (j=i+2) the step spans 20 s.
      r = t + 10.0 * (j - i) * (thr - y1) / (y2 - y1);
      return {RoundHalfEven(r), OnsetState::Measured, true};
    }
    i = j;
  }
  // No crossing: the time of the last reading reached, not crossed.
  return {RoundHalfEven(r), OnsetState::Measured, false};
}

int TubeTime(const Readings& readings, double thresholdPercent, Diagnostics& diagnostics) {
  return FindTubeOnset(readings, thresholdPercent, diagnostics).seconds;
}

int TubeTime(const QString& readingString, double thresholdPercent, Diagnostics& diagnostics) {
  return TubeTime(Readings::parse(readingString), thresholdPercent, diagnostics);
}

ReplicateTimes MeanTime(const Readings& s1, const Readings& s2, const Readings& s3,
                        double thresholdPercent, Diagnostics& diagnostics) {
  ReplicateTimes times;
  const TubeOnset o1 = FindTubeOnset(s1, thresholdPercent, diagnostics);
  const TubeOnset o2 = FindTubeOnset(s2, thresholdPercent, diagnostics);
  const TubeOnset o3 = FindTubeOnset(s3, thresholdPercent, diagnostics);
  times.t1 = o1.seconds;
  times.t2 = o2.seconds;
  times.t3 = o3.seconds;
  // One tube whose onset is InGap marks the whole sample.
  times.inGap = o1.state == OnsetState::InGap || o2.state == OnsetState::InGap || o3.state == OnsetState::InGap;
  // A tube without data (reading 16 not positive) does not keep allCrossed false.
  times.allCrossed = (s1.at(16) <= 0 || o1.crossed) && (s2.at(16) <= 0 || o2.crossed) && (s3.at(16) <= 0 || o3.crossed);
  times.mean = RoundHalfEven(ReplicateMean(times.t1, times.t2, times.t3));
  return times;
}

ReplicateTimes MeanTime(const QString& s1, const QString& s2, const QString& s3,
                        double thresholdPercent, Diagnostics& diagnostics) {
  return MeanTime(Readings::parse(s1), Readings::parse(s2), Readings::parse(s3), thresholdPercent, diagnostics);
}

double E_Time(int thresholdPercent, const Readings& s1, const Readings& s2, const Readings& s3,
              Diagnostics& diagnostics) {
  return MeanTime(s1, s2, s3, thresholdPercent, diagnostics).mean;
}

QString TimeCoeff(int t1, int t2, int t3, double meanTime, Diagnostics& diagnostics) {
  double coeff = 0;
  // With all three times positive, the deviation divides by n-1 = 2; with only t1 and t2 positive,
  // n-1 = 1 and ds1 is taken whole. Any other pattern keeps coeff at 0, giving "0.000". Example:
  // 100, 110, 120 with mean 110 gives ds1 = 200, sqrt(100)/110 = 0.0909, and "9.091".
  if (t1 > 0 && t2 > 0 && t3 > 0) {
    const double ds1 = std::pow(t1 - meanTime, 2) + std::pow(t2 - meanTime, 2) +
                       std::pow(t3 - meanTime, 2);
    if (meanTime != 0)
      coeff = std::sqrt(ds1 / 2) / meanTime;
    else
      diagnostics.note(QStringLiteral("if Tav<>0 then Coeff:=Sqrt(ds1/2)/Tav "));
  } else if (t1 > 0 && t2 > 0) {
    const double ds1 = std::pow(t1 - meanTime, 2) + std::pow(t2 - meanTime, 2);
    if (meanTime != 0)
      coeff = std::sqrt(ds1) / meanTime;
    else
      diagnostics.note(QStringLiteral("if Tav<>0 then Coeff:=Sqrt(ds1)/Tav"));
  }
  // Percent value to 3 decimals, rounded to 8 significant digits.
  return FormatFixed(100 * coeff, 3, 8);
}

}  // namespace tubalyx
