#pragma once
#include <QString>

namespace tubalyx {

// The number of a result printed with its unit: removes every blank, every one of the letters
// E, U, m, g, L and every "/" ("12.5 EU/mL" -> "12.5").
QString StripUnitLetters(const QString& text);

}  // namespace tubalyx
