#pragma once
// Text typed by users is kept twice: in the database as typed and in GBK files (raw-data file,
// pick lists, logs) as the narrow code page can hold it. So a field is checked where it is
// typed: no control characters or line breaks (they split a raw-data record and shift every
// later one), only characters GBK can hold (otherwise the two stores disagree), and no more
// characters than the field allows. Bidi controls and zero-width characters are removed first:
// they spoof lines in the log viewer and make names that look alike differ.
#include <QString>

namespace tubalyx {

QString WithoutInvisibleMarks(const QString& text);

// Empty when the text may be stored; else the message, naming the field and the character.
// maxLength 0: no limit. `separators` are characters the field's record format uses between
// fields (a "#" in a field would shift every later field of the record): refused like the
// characters GBK cannot hold.
QString InputTextProblem(const QString& fieldName, const QString& text, int maxLength,
                         const QString& separators = QString());

}  // namespace tubalyx
