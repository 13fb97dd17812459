/*
 * Reads the dilution factor text, keeping only whole numbers in range, and builds the message for
 * a refused one.
 */
#include "kinetics/Dilution.h"

#include <cmath>

#include "kinetics/NumberText.h"

namespace tubalyx {

std::optional<int> ParseDilution(QStringView text) {
  const std::optional<double> value = ParseDecimal(text);
  // The floor test refuses fractions such as "2.5"; "10.0" passes as 10.
  if (!value || *value < 1 || *value > kMaxDilution || std::floor(*value) != *value) return std::nullopt;
  return static_cast<int>(*value);
}

QString DilutionMessage(const QString& text) {
  return QStringLiteral("稀释倍数“%1”无效：稀释倍数必须是1到%2之间的整数！").arg(text).arg(kMaxDilution);
}

}  // namespace tubalyx
