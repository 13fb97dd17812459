#pragma once
// Number texts as the system stores and shows them: decimal texts read from cells, files and
// settings, and the fixed and general formats every result text is written in.
#include <QString>
#include <QStringView>
#include <optional>

namespace tubalyx {

// A decimal number ("12", "-0.5", "1.5E-3", blanks around allowed). Anything else, and values
// that do not fit a finite double, give no value.
std::optional<double> ParseDecimal(QStringView text);
// A decimal integer with optional sign that fits 32 bits; anything else gives no value.
std::optional<int> ParseInteger(QStringView text);

// Fixed notation with the given decimals, the value first rounded to `precision` significant
// digits (more integer digits than that switch to scientific notation).
QString FormatFixed(double value, int decimals, int precision = 15);
// The shortest text of the value with at most 15 significant digits: fixed notation, or
// mantissa "E" exponent below 0.00001 and from 10^15 on ("2.5", "5000", "1.5E-6").
QString FormatGeneral(double value);

// The usual message of a text that should have been a number.
QString NotANumberMessage(const QString& text);

}  // namespace tubalyx
