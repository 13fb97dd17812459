#pragma once
// Text files in the system's narrow code page (GBK), as every file the program writes and
// every file it exchanges with older installations. Lines are written with CR LF; reading
// accepts CR LF or LF and a missing last line end. Bad bytes never stop a read: they decode
// to the replacement character.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/CappedRead.h"

namespace tubalyx::NarrowText {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// False when the bytes are not text in the code page (bytes it does not map): such content is
// no file of ours, whatever its name says.
bool isNarrowText(const QByteArray& bytes);

// Raw lines without their line ends, the file read through ReadDataFile with the cap given.
// Missing file: empty list and ok = false. A file that is no regular file or larger than the
// cap reads the same, and *problem names the file and the reason (empty otherwise).
QList<QByteArray> readRawLines(const QString& path, bool* ok = nullptr, QString* problem = nullptr,
                               qint64 maxBytes = kRawDataFileCap);
QStringList readLines(const QString& path, bool* ok = nullptr, QString* problem = nullptr,
                      qint64 maxBytes = kRawDataFileCap);
// The lines of content already read, without their line ends.
QList<QByteArray> splitRawLines(const QByteArray& content);

// Replaces the whole file through a temporary file and a rename, so a crash or a full disk
// never leaves half a file. Each line gets CR LF. On failure *error names the reason.
bool writeRawLines(const QString& path, const QList<QByteArray>& lines, QString* error = nullptr);
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr);

// Opens, appends one whole line with CR LF (or nothing), closes: a crash loses at most that
// line. On failure *error names the reason.
bool appendLine(const QString& path, const QString& line, QString* error = nullptr);

}  // namespace tubalyx::NarrowText
