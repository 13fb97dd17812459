/*
 * Writes and reads the raw-data records of one clinical run. The constructor fixes two candidate
 * paths from the test date and start time, and path() picks one of them. append checks a record's
 * lines, encodes them and appends them in one synced write. If that write fails, it moves both
 * paths to a retry name and tries once more. appendRecords joins several checked records into one
 * write at a given path, with no retry. readLines reverses the encoding line by line.
 */
#include "clinical/RawDataFile.h"

#include <QDir>
#include <QFileInfo>

#include "base/DataPaths.h"
#include "base/NarrowText.h"
#include "base/WholeAppend.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

const QString kExtension = QStringLiteral(".dat");

// A control character in a field would be shifted into a line end (U+0019 becomes LF) and
// make every later record of the file read one line off.
bool HasControlCharacter(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

// Returns the message for the first line, counted from 1, whose trimmed text holds a control
// character, or an empty string when every line passes. The check looks at the same trimmed text
// that encodeRecord writes, so "abc\r" passes while "a\nb" as the third line gives "第3行…".
QString RecordProblem(const QStringList& lines) {
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (HasControlCharacter(lines[i].trimmed()))
      return QStringLiteral("第%1行含有换行或控制字符，记录未写入").arg(i + 1);
  return QString();
}

bool AppendRecord(const QString& path, const QByteArray& record, QString* error) {
  // The folder is created first because the month folder may not exist yet; the result of mkpath
  // is not checked.
  QDir().mkpath(QFileInfo(path).absolutePath());
  return AppendWhole(path, record, AppendSync::Yes, error);
}

}  // namespace

RawDataFile::RawDataFile(const DataPaths& paths, const QString& testDate, const QString& startTime) {
  QString time = startTime.trimmed();
  time.remove(QLatin1Char(':'));
  // A date "YYYY-MM-DD" gives the folder "YYYYMM", and a start time "hh:mm:ss" gives the file name
  // "YYYY-MM-DD_hhmmss.dat".
  const QString month = testDate.mid(0, 4) + testDate.mid(5, 2);
  monthPath_ = paths.clinicalDataFolder() + QLatin1Char('/') + month + QLatin1Char('/') + testDate +
               QLatin1Char('_') + time + kExtension;
  errorPath_ = paths.clinicalDataFolder() + QStringLiteral("/error/_") + time + kExtension;
  // A date shorter than four characters cannot name a month folder, so every record of the run
  // goes to the error file.
  useErrorFile_ = testDate.size() < 4;
}

QByteArray RawDataFile::encodeRecord(const QStringList& lines) {
  QByteArray record;
  for (const QString& line : lines) record += ShiftOut(NarrowText::encode(line.trimmed())) + "\r\n";
  return record;
}

QStringList RawDataFile::readLines(const QString& path, bool* ok, QString* unreadable) {
  QStringList lines;
  for (const QByteArray& raw : NarrowText::readRawLines(path, ok, unreadable)) lines << NarrowText::decode(ShiftIn(raw));
  return lines;
}

bool RawDataFile::appendRecords(const QString& path, const QList<QStringList>& records, QString* error) {
  QByteArray bytes;
  QString reason;
  for (const QStringList& record : records) {
    // The first refused record ends the loop, and nothing is written, not even the records before
    // it.
    reason = RecordProblem(record);
    if (!reason.isEmpty()) break;
    bytes += encodeRecord(record);
  }
  // An empty record list still reaches AppendRecord, with no bytes.
  if (reason.isEmpty() && AppendRecord(path, bytes, &reason)) return true;
  if (error) *error = path + QStringLiteral(": ") + reason;
  return false;
}

void RawDataFile::renameForRetry() {
  // The counter grows with each call and is passed along with the current path, so each retry
  // derives its name from the last one.
  ++retries_;
  monthPath_ = RetryDataFileName(monthPath_, retries_);
  errorPath_ = RetryDataFileName(errorPath_, retries_);
}

bool RawDataFile::append(const QStringList& lines, QString* error) {
  const QString problem = RecordProblem(lines);
  if (!problem.isEmpty()) {
    // A refused record is reported before any rename, so the message names the current path.
    if (error) *error = path() + QStringLiteral(": ") + problem;
    return false;
  }
  const QByteArray record = encodeRecord(lines);
  QString reason;
  if (AppendRecord(path(), record, &reason)) return true;
  // There is only one retry per record. The renamed paths stay in place, so the next records of
  // the run go to the new name.
  renameForRetry();
  if (AppendRecord(path(), record, &reason)) return true;
  if (error) *error = path() + QStringLiteral(": ") + reason;
  return false;
}

}  // namespace tubalyx
