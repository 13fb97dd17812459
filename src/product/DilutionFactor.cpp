/*
 * Turns a dilution text into a factor and result unit by finding the first known marker in a fixed
 * order and reading the number before it.
 */
#include "product/DilutionFactor.h"

#include "kinetics/NumberText.h"

namespace tubalyx {

namespace {

// Text that is not a number counts as 1, so an empty or unreadable dilution leaves the value
// unchanged.
double NumberOrOne(QStringView text) { return ParseDecimal(text).value_or(1.0); }

// "per" units: the number before the unit is a concentration, the factor its reciprocal.
DilutionFactor PerUnit(const QString& text, qsizetype at, const QString& unit) {
  const double concentration = NumberOrOne(QStringView(text).left(at));
  if (concentration == 0) return {std::nullopt, unit};
  return {1.0 / concentration, unit};
}

}  // namespace

DilutionFactor DilutionOf(const QString& text) {
  const QString plainUnit = QStringLiteral("EU/mL ");
  if (const qsizetype at = text.indexOf(QStringLiteral("×")); at >= 0)
    return {NumberOrOne(QStringView(text).left(at)), plainUnit};
  // "mg/mL" must be tried before "g/mL", which it contains; "2mg/mL" gives 1/2 = 0.5 with "EU/mg".
  if (const qsizetype at = text.indexOf(QStringLiteral("mg/mL")); at >= 0) return PerUnit(text, at, "EU/mg");
  if (const qsizetype at = text.indexOf(QStringLiteral("g/mL")); at >= 0) return PerUnit(text, at, "EU/g");
  if (const qsizetype at = text.indexOf(QStringLiteral("U/mL")); at >= 0) return PerUnit(text, at, "EU/U");
  return {NumberOrOne(text), plainUnit};
}

}  // namespace tubalyx
