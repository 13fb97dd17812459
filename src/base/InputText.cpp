/*
 * Checks typed text against what the GBK files can store, and strips invisible marks.
 * InputTextProblem tests length first, then control characters, then separators and the GBK round
 * trip. It returns only the first failure's message, so one call names one problem.
 */
#include "base/InputText.h"

#include "base/NarrowText.h"

namespace tubalyx {

namespace {

bool IsInvisibleMark(char16_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x061C || c == 0x180E;
}

bool IsLineBreakOrControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// Upper-case hex with at least four digits: 0x7 gives "U+0007".
QString CodePoint(char32_t c) { return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper(); }

// One character (a surrogate pair counts as one) at i; i moves past it.
QString NextCharacter(const QString& text, qsizetype& i) {
  // A high surrogate at the very end of the text is taken alone as one character.
  const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
  const QString one = text.mid(i, length);
  i += length;
  return one;
}

bool NarrowCodePageHolds(const QString& character) {
  // A character passes when encoding it to GBK and decoding gives back the same text; a character
  // GBK lacks comes back different.
  return NarrowText::decode(NarrowText::encode(character)) == character;
}

}  // namespace

QString WithoutInvisibleMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!IsInvisibleMark(c.unicode())) out += c;
  return out;
}

QString InputTextProblem(const QString& fieldName, const QString& text, int maxLength, const QString& separators) {
  // The length counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
  // two.
  if (maxLength > 0 && text.size() > maxLength)
    return QStringLiteral("“%1”最多%2个字符，现有%3个，请改短后再填写！").arg(fieldName).arg(maxLength).arg(text.size());
  for (QChar c : text)
    if (IsLineBreakOrControl(c.unicode()))
      return QStringLiteral("“%1”中含有换行或控制字符（%2），请删除后再填写！").arg(fieldName, CodePoint(c.unicode()));
  for (qsizetype i = 0; i < text.size();) {
    const QString one = NextCharacter(text, i);
    if (separators.contains(one) || !NarrowCodePageHolds(one))
      return QStringLiteral("“%1”中的字符“%2”（%3）无法保存到数据文件，请改用其他字符！")
          .arg(fieldName, one, CodePoint(one.toUcs4().value(0)));
  }
  return QString();
}

}  // namespace tubalyx
