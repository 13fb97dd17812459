/*
 * Reads and writes GBK line files. Reads go through ReadDataFile with a size cap and are then
 * split into lines. Whole-file writes go through QSaveFile, and single lines are appended through
 * AppendWhole. When GBK is unavailable, encode and decode fall back to the local 8-bit encoding,
 * and isNarrowText accepts everything.
 */
#include "base/NarrowText.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "base/WholeAppend.h"

namespace tubalyx::NarrowText {

namespace {
constexpr const char* kCodePage = "GBK";

// Appended line files are created with this mode rather than owner-only, so only the umask limits
// who may read them.
constexpr mode_t kSharedFileMode = 0666;  // narrowed by the umask
}  // namespace

QByteArray encode(const QString& text) {
  QStringEncoder encoder(kCodePage);
  if (!encoder.isValid()) return text.toLocal8Bit();
  return encoder.encode(text);
}

QString decode(const QByteArray& bytes) {
  QStringDecoder decoder(kCodePage);
  if (!decoder.isValid()) return QString::fromLocal8Bit(bytes);
  return decoder.decode(bytes);
}

bool isNarrowText(const QByteArray& bytes) {
  QStringDecoder decoder(kCodePage);
  if (!decoder.isValid()) return true;
  // The decoded text is not used; decoding happens only so that hasError reports bytes GBK does
  // not map.
  const QString text = decoder.decode(bytes);
  Q_UNUSED(text);
  return !decoder.hasError();
}

QList<QByteArray> readRawLines(const QString& path, bool* ok, QString* problem, qint64 maxBytes) {
  QByteArray content;
  QString message;
  const bool read = ReadDataFile(path, maxBytes, &content, &message) == FileRead::Read;
  if (ok) *ok = read;
  if (problem) *problem = message;
  if (!read) return {};
  return splitRawLines(content);
}

QList<QByteArray> splitRawLines(const QByteArray& content) {
  QList<QByteArray> lines = content.split('\n');
  // Only one empty last piece is dropped: "a\nb\n" gives two lines, while "a\n\n" gives "a" and
  // one empty line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

QStringList readLines(const QString& path, bool* ok, QString* problem, qint64 maxBytes) {
  QStringList result;
  for (const QByteArray& line : readRawLines(path, ok, problem, maxBytes)) result << decode(line);
  return result;
}

bool writeRawLines(const QString& path, const QList<QByteArray>& lines, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  for (const QByteArray& line : lines) {
    file.write(line);
    file.write("\r\n", 2);
  }
  // The target is replaced only on commit; a failed write or commit leaves the old file as it was.
  const bool committed = file.commit();
  if (!committed && error) *error = file.errorString();
  return committed;
}

bool writeLines(const QString& path, const QStringList& lines, QString* error) {
  QList<QByteArray> raw;
  raw.reserve(lines.size());
  for (const QString& line : lines) raw << encode(line);
  return writeRawLines(path, raw, error);
}

bool appendLine(const QString& path, const QString& line, QString* error) {
  return AppendWhole(path, encode(line) + "\r\n", AppendSync::No, error, kSharedFileMode);
}

}  // namespace tubalyx::NarrowText
