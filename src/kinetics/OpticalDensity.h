#pragma once
// Optical density of a tube at a read time: -lg(reading / baseline). 0 means no value.
#include <QString>

#include "kinetics/Readings.h"

namespace tubalyx {

double TubeOD(const Readings& readings, double timeSeconds);
double TubeOD(const QString& readingString, double timeSeconds);

struct ReplicateODs {
  double od1 = 0, od2 = 0, od3 = 0;
  double mean = 0;
};

ReplicateODs MeanOD(const Readings& s1, const Readings& s2, const Readings& s3, double timeSeconds);
ReplicateODs MeanOD(const QString& s1, const QString& s2, const QString& s3, double timeSeconds);

// The coefficient of variation of an OD result is not computed: always "0".
QString ODCoeff(double od1, double od2, double od3, double meanOD);

}  // namespace tubalyx
