#pragma once
// Reads a small file whole, refusing what is not a regular file (a link to /dev/zero, a pipe,
// a device) or is larger than the cap (an 8 GB sparse file), so a stray file in a folder the
// program walks can neither exhaust memory nor block the start.
#include <QByteArray>
#include <QString>

namespace tubalyx {

// False when the file was not read; *problem then says why in the user's words.
bool ReadCappedFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* problem);

}  // namespace tubalyx
