/*
 * Reads and writes the six print-scale lines through NarrowText, putting the default in place of
 * any line that is not a usable number.
 */
#include "app/PrintScales.h"

#include "base/NarrowText.h"

namespace tubalyx {

namespace {
QString scaleOrDefault(const QString& line) {
  bool ok = false;
  const int value = line.trimmed().toInt(&ok);
  // Example: " 80 " gives "80"; "0", "abc" or an empty line give "150".
  return ok && value != 0 ? line.trimmed() : QString::fromLatin1(PrintScales::kDefault);
}
}  // namespace

bool PrintScales::read(const QString& path, QString* unreadable) {
  bool found = false;
  const QStringList lines = NarrowText::readLines(path, &found, unreadable, kSmallFileCap);
  // Lines past the sixth are ignored; a short file fills the rest with "150".
  for (int i = 0; i < kCount; ++i) values[i] = scaleOrDefault(i < lines.size() ? lines[i] : QString());
  return found;
}

bool PrintScales::write(const QString& path, QString* error) const {
  return NarrowText::writeLines(path, QStringList(values.begin(), values.end()), error);
}

}  // namespace tubalyx
