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

int TubeTime(const Readings& readings, double thresholdPercent, Diagnostics& diagnostics) {
  if (readings.at(kFirstScannedReading) <= 0) return 0;
  const double yav = readings.baseline();
  if (yav <= 0) {
    // No relative readings exist; an onset time here would read as the earliest, strongest
    // reaction, so the tube counts as having no data.
    diagnostics.note(QStringLiteral("if yav<>0 then begin y1:=Dtmp[i]/yav;  y2:=Dtmp[i+1]/yav;end"));
    return 0;
  }
  const double thr = thresholdPercent / 100;
  double r = 0;
  for (int i = kFirstScannedReading; i <= kLastScannedReading; ++i) {
    const double t = 10.0 * i;
    r = t;
    const double y1 = readings.at(i) / yav;
    const double y2 = readings.at(i + 1) / yav;
    if (std::fabs(y2) < 1e-6) break;  // next reading missing or zero: never interpolate to it
    if (y1 >= thr && y2 < thr) {
      r = t + 10 * (thr - y1) / (y2 - y1);
      break;
    }
  }
  return RoundHalfEven(r);
}

int TubeTime(const QString& readingString, double thresholdPercent, Diagnostics& diagnostics) {
  return TubeTime(Readings::parse(readingString), thresholdPercent, diagnostics);
}

ReplicateTimes MeanTime(const Readings& s1, const Readings& s2, const Readings& s3,
                        double thresholdPercent, Diagnostics& diagnostics) {
  ReplicateTimes times;
  times.t1 = TubeTime(s1, thresholdPercent, diagnostics);
  times.t2 = TubeTime(s2, thresholdPercent, diagnostics);
  times.t3 = TubeTime(s3, thresholdPercent, diagnostics);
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
  return FormatFixed(100 * coeff, 3, 8);
}

}  // namespace tubalyx
