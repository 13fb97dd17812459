#pragma once
// The reportable range of a clinical item; results outside it are reported as bounds
// ("<0.025 EU/mL", ">5000 pg/mL" for a dilution of 10).
#include <QString>

namespace tubalyx {

struct ClinicalRange {
  double lower = 0;
  double upper = 0;
  QString unit;  // begins with a blank: " EU/mL", " pg/mL"

  QString belowText(double dilution) const;  // "<" + dilution*lower + unit
  QString aboveText(double dilution) const;  // ">" + dilution*upper + unit
};

ClinicalRange RangeLimits(const QString& item);

// The dilution as the range check reads it: an integer, 10 when the text is not one.
int RangeDilution(const QString& dilution);

}  // namespace tubalyx
