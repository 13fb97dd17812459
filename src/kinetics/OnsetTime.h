#pragma once
// Onset time: the whole second at which a tube's reading first falls below a threshold
// percentage of its baseline, interpolated between the two readings around the crossing.
// 0 means no data (reading 16 missing or not positive).
#include <QString>

#include "kinetics/Diagnostics.h"
#include "kinetics/ReadingGaps.h"
#include "kinetics/Readings.h"

namespace tubalyx {

struct TubeOnset {
  int seconds = 0;  // as TubeTime gives it
  OnsetState state = OnsetState::Measured;
  bool crossed = false;  // the readings fell below the threshold (else: time of the last reading)
};

// The onset time with how it stands: lost readings are stepped over, a crossing between two
// measured readings with one lost slot between them is interpolated over both steps, one in a
// longer gap is InGap. Readings without lost slots give exactly the legacy scan.
TubeOnset FindTubeOnset(const Readings& readings, double thresholdPercent, Diagnostics& diagnostics);

int TubeTime(const Readings& readings, double thresholdPercent, Diagnostics& diagnostics);
int TubeTime(const QString& readingString, double thresholdPercent, Diagnostics& diagnostics);

struct ReplicateTimes {
  int t1 = 0, t2 = 0, t3 = 0;  // the single onset times
  int mean = 0;                // their replicate mean, whole seconds
  bool inGap = false;          // the onset of one of the tubes fell in a gap of lost readings
  bool allCrossed = false;     // every tube with data fell below the threshold
};

ReplicateTimes MeanTime(const Readings& s1, const Readings& s2, const Readings& s3,
                        double thresholdPercent, Diagnostics& diagnostics);
ReplicateTimes MeanTime(const QString& s1, const QString& s2, const QString& s3,
                        double thresholdPercent, Diagnostics& diagnostics);

// The replicate mean onset time of a sample's strings at an integer threshold.
double E_Time(int thresholdPercent, const Readings& s1, const Readings& s2, const Readings& s3,
              Diagnostics& diagnostics);

// Coefficient of variation of the replicate onset times in percent, 3 decimals ("1.250").
// `meanTime` is the rounded mean that MeanTime returned.
QString TimeCoeff(int t1, int t2, int t3, double meanTime, Diagnostics& diagnostics);

}  // namespace tubalyx
