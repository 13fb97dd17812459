#include "clinical/RawDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "base/DataPaths.h"
#include "base/NarrowText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

const QString kExtension = QStringLiteral(".dat");

// "name.dat" -> "name@3.dat"; a name that already has an "@" keeps the text up to it.
QString RetryName(const QString& path, int counter) {
  QString stem = path.chopped(kExtension.size());
  const qsizetype at = stem.lastIndexOf(QLatin1Char('@'));
  if (at > stem.lastIndexOf(QLatin1Char('/'))) stem.truncate(at);
  return stem + QLatin1Char('@') + QString::number(counter) + kExtension;
}

bool AppendWhole(const QString& path, const QByteArray& record, QString* error) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    *error = file.errorString();
    return false;
  }
  const qint64 before = file.size();
  const bool written = file.write(record) == record.size() && file.flush() && ::fsync(file.handle()) == 0;
  if (written) return true;
  *error = file.errorString();
  if (!file.isSequential()) file.resize(before);  // never leave part of a record behind
  return false;
}

}  // namespace

RawDataFile::RawDataFile(const DataPaths& paths, const QString& testDate, const QString& startTime) {
  QString time = startTime.trimmed();
  time.remove(QLatin1Char(':'));
  const QString month = testDate.mid(0, 4) + testDate.mid(5, 2);
  monthPath_ = paths.clinicalDataFolder() + QLatin1Char('/') + month + QLatin1Char('/') + testDate +
               QLatin1Char('_') + time + kExtension;
  errorPath_ = paths.clinicalDataFolder() + QStringLiteral("/error/_") + time + kExtension;
  useErrorFile_ = testDate.size() < 4;
}

QByteArray RawDataFile::encodeRecord(const QStringList& lines) {
  QByteArray record;
  for (const QString& line : lines) record += ShiftOut(NarrowText::encode(line.trimmed())) + "\r\n";
  return record;
}

QStringList RawDataFile::readLines(const QString& path, bool* ok) {
  QStringList lines;
  for (const QByteArray& raw : NarrowText::readRawLines(path, ok)) lines << NarrowText::decode(ShiftIn(raw));
  return lines;
}

bool RawDataFile::appendRecords(const QString& path, const QList<QStringList>& records, QString* error) {
  QByteArray bytes;
  for (const QStringList& record : records) bytes += encodeRecord(record);
  QString reason;
  if (AppendWhole(path, bytes, &reason)) return true;
  if (error) *error = path + QStringLiteral(": ") + reason;
  return false;
}

void RawDataFile::renameForRetry() {
  ++retries_;
  monthPath_ = RetryName(monthPath_, retries_);
  errorPath_ = RetryName(errorPath_, retries_);
}

bool RawDataFile::append(const QStringList& lines, QString* error) {
  const QByteArray record = encodeRecord(lines);
  QString reason;
  if (AppendWhole(path(), record, &reason)) return true;
  renameForRetry();
  if (AppendWhole(path(), record, &reason)) return true;
  if (error) *error = path() + QStringLiteral(": ") + reason;
  return false;
}

}  // namespace tubalyx
