/*
 * Gives each item its reportable range and writes out-of-range bounds as texts scaled by the
 * dilution.
 */
#include "kinetics/ClinicalRange.h"

#include "kinetics/AssayItems.h"
#include "kinetics/NumberText.h"

namespace tubalyx {

QString ClinicalRange::belowText(double dilution) const {
  return QLatin1Char('<') + FormatGeneral(dilution * lower) + unit;
}

QString ClinicalRange::aboveText(double dilution) const {
  return QLatin1Char('>') + FormatGeneral(dilution * upper) + unit;
}

ClinicalRange RangeLimits(const QString& item) {
  // Any item whose text contains kGlucanItem gets 5 to 500 pg/mL; every other item gets the EU/mL
  // range.
  if (item.contains(kGlucanItem)) return {5, 500, QStringLiteral(" pg/mL")};
  return {0.0025, 0.25, QStringLiteral(" EU/mL")};
}

// "10.0" is no integer here and falls back to 10.
int RangeDilution(const QString& dilution) { return ParseInteger(dilution).value_or(10); }

}  // namespace tubalyx
