/*
 * Reads decimal and integer texts and writes fixed and general number texts, all through
 * std::from_chars and std::to_chars. ParseDecimal checks the syntax itself before handing the text
 * to from_chars. ParseInteger accumulates digits under an overflow bound. FormatFixed and
 * FormatGeneral both start from ToDecimal, which rounds to the wanted significant digits in
 * scientific form, and then lay those digits out. Scientific is the mantissa "E" exponent form
 * that both of them fall back to.
 */
#include "kinetics/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tubalyx {

namespace {

// Number texts never follow the machine's locale (a decimal-comma locale would read "1.5" as 1
// and write 0.03 as "0,0300"): the conversions below are the locale-free ones.
QByteArray Chars(double value, std::chars_format format, int precision) {
  char buffer[512];
  // to_chars writes no terminator; the length is taken from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return QByteArray(buffer, result.ptr - buffer);
}

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Optional sign, digits with at most one point (at least one digit), optional exponent.
bool IsDecimalSyntax(QStringView s) {
  qsizetype i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsAsciiDigit(s[i])) {
      ++digits;
    } else if (s[i] == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone sign or point ("-", ".") has no digit and is refused; "5." and ".5" pass.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    int expDigits = 0;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i) ++expDigits;
    // An "e" with no exponent digits, as in "1.5e", is refused.
    if (expDigits == 0) return false;
  }
  // Trailing characters such as "1.5x" refuse the whole text rather than yielding a prefix.
  return i == s.size();
}

// The value with `significant` digits in scientific form: digits without point, and exponent.
struct Decimal {
  QByteArray digits;
  int exponent = 0;
};

Decimal ToDecimal(double value, int significant) {
  // With precision significant-1 the scientific form has one digit before the point: 0.03 at 15
  // digits gives "3.00000000000000e-02", hence the digits "300000000000000" and the exponent -2.
  // Rounding may carry: 9.99 at 2 digits gives "1.0e+01", exponent 1.
  QByteArray text = Chars(std::fabs(value), std::chars_format::scientific, significant - 1);
  const qsizetype e = text.indexOf('e');
  Decimal d;
  d.exponent = text.mid(e + 1).toInt();
  d.digits = text.left(e).replace(".", "");
  return d;
}

QString WithoutNegativeZero(QString text) {
  for (QChar c : text)
    if (c != u'-' && c != u'0' && c != u'.') return text;
  // Rounding that leaves only zeros, as in "-0.000", drops the sign; any other digit keeps it.
  if (text.startsWith(u'-')) text.remove(0, 1);
  return text;
}

QString NonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

QString Scientific(double value, int significant) {
  Decimal d = ToDecimal(value, significant);
  while (d.digits.size() > 1 && d.digits.endsWith('0')) d.digits.chop(1);
  QString text = value < 0 ? QStringLiteral("-") : QString();
  text += QLatin1Char(d.digits[0]);
  if (d.digits.size() > 1) text += QLatin1Char('.') + QString::fromLatin1(d.digits.mid(1));
  return text + QLatin1Char('E') + QString::number(d.exponent);
}

}  // namespace

std::optional<double> ParseDecimal(QStringView text) {
  const QStringView trimmed = text.trimmed();
  if (!IsDecimalSyntax(trimmed)) return std::nullopt;
  QByteArray latin = trimmed.toLatin1();
  if (latin.startsWith('+')) latin.remove(0, 1);  // from_chars takes no plus sign
  double value = 0;
  const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
  // Too small for a double reads as 0, as it always has; too large is no value.
  if (result.ec == std::errc::result_out_of_range && (latin.contains("e-") || latin.contains("E-"))) return 0.0;
  // Overflow in the other direction ("1e400") ends here with no value.
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseInteger(QStringView text) {
  const QStringView trimmed = text.trimmed();
  qsizetype i = (!trimmed.isEmpty() && (trimmed[0] == u'+' || trimmed[0] == u'-')) ? 1 : 0;
  // An empty text or a lone sign gives no value.
  if (i == trimmed.size()) return std::nullopt;
  qint64 magnitude = 0;
  for (; i < trimmed.size(); ++i) {
    if (!IsAsciiDigit(trimmed[i])) return std::nullopt;
    magnitude = magnitude * 10 + (trimmed[i].unicode() - u'0');
    // The bound of INT_MAX+1 lets "-2147483648" through and keeps the qint64 accumulator from
    // growing without limit.
    if (magnitude > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  const qint64 value = trimmed[0] == u'-' ? -magnitude : magnitude;
  // "2147483648" without a minus sign is caught here.
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return int(value);
}

QString FormatFixed(double value, int decimals, int precision) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  // An integer part needing at least `precision` digits switches to scientific: at precision 8,
  // 123456789 has exponent 8.
  if (value != 0 && ToDecimal(value, precision).exponent >= precision)
    return Scientific(value, precision);
  int shown = decimals;
  if (value != 0) {
    // Digits beyond the precision are shown as zeros.
    const int leading = ToDecimal(value, precision).exponent;
    // Example: 1234567.891 with 3 decimals at precision 8 has exponent 6, so shown = min(3, 1) =
    // 1, giving "1234567.9" and then "1234567.900". For 1.25 the same call keeps all 3 decimals:
    // "1.250".
    shown = std::min(decimals, std::max(0, precision - 1 - leading));
  }
  QString text = QString::fromLatin1(Chars(value, std::chars_format::fixed, shown));
  if (shown < decimals) {
    // to_chars writes no point when shown is 0, so one is added before the padding zeros.
    if (shown == 0) text += QLatin1Char('.');
    text += QString(decimals - shown, QLatin1Char('0'));
  }
  return WithoutNegativeZero(text);
}

QString FormatGeneral(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return QStringLiteral("0");
  constexpr int kDigits = 15;
  Decimal d = ToDecimal(value, kDigits);
  // Scientific below 1e-5 (exponent under -5) and from 1e15 on.
  if (d.exponent < -5 || d.exponent >= kDigits) return Scientific(value, kDigits);
  while (d.digits.size() > 1 && d.digits.endsWith('0')) d.digits.chop(1);
  QString digits = QString::fromLatin1(d.digits);
  QString text;
  if (d.exponent < 0) {
    // Exponent -2 with digits "3": one zero after "0.", giving "0.03".
    text = QStringLiteral("0.") + QString(-d.exponent - 1, QLatin1Char('0')) + digits;
  } else if (digits.size() <= d.exponent + 1) {
    // Digits "5" with exponent 3 are padded to "5000".
    text = digits + QString(d.exponent + 1 - digits.size(), QLatin1Char('0'));
  } else {
    // Digits "25" with exponent 0 split into "2.5".
    text = digits.left(d.exponent + 1) + QLatin1Char('.') + digits.mid(d.exponent + 1);
  }
  // ToDecimal worked on the magnitude, so the sign is put back here.
  return value < 0 ? QLatin1Char('-') + text : text;
}

QString NotANumberMessage(const QString& text) {
  return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

}  // namespace tubalyx
