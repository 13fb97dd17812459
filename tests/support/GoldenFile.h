#pragma once
// The committed reference files of tests/data, compared byte for byte with what the code writes.
#include <QByteArray>
#include <QFile>
#include <QString>

inline QString GoldenPath(const QString& name) { return QStringLiteral(TUBALYX_SOURCE_DIR "/tests/data/") + name; }

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
