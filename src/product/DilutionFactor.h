#pragma once
// What a dilution/concentration text of the plan means for the reported result: the factor
// that refers a measured value to the undiluted sample and the unit of the result
// ("10×" -> 10 "EU/mL ", "2mg/mL" -> 0.5 "EU/mg", "5g/mL" -> 0.2 "EU/g", "4U/mL" -> 0.25 "EU/U").
#include <QString>
#include <optional>

namespace tubalyx {

struct DilutionFactor {
  std::optional<double> factor;  // no value: a concentration of 0 has no reciprocal
  QString unit;
};

DilutionFactor DilutionOf(const QString& dilutionText);

}  // namespace tubalyx
