/*
 * Copies the text one character at a time, keeping only characters absent from the fixed removal
 * set.
 */
#include "app/StripUnitLetters.h"

namespace tubalyx {

QString StripUnitLetters(const QString& text) {
  static const QString kRemoved = QStringLiteral(" EUmgL/");
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!kRemoved.contains(c)) out += c;
  return out;
}

}  // namespace tubalyx
