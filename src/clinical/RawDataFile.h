#pragma once
// The raw-data file of a clinical run (DataBaseFiles/Clini/yyyymm/<date>_<hhmmss>.dat): every
// stored sample appends one record of 24 shifted lines. A record is appended whole and flushed
// to the disk, or not at all: a failed write is cut back off the file, so the file never holds
// half a record. A record that cannot be written is tried once more under a new "@" name, which
// later records of the run keep. A record with a line break or control character in a field is
// never written: it would shift every later record of the file by a line.
#include <QString>
#include <QStringList>

namespace tubalyx {

class DataPaths;

class RawDataFile {
 public:
  // The names are fixed from the test date ("YYYY-MM-DD") and the start time ("hh:mm:ss").
  RawDataFile(const DataPaths& paths, const QString& testDate, const QString& startTime);

  // Where the next record goes: the error file when the test date is too short to name a month.
  QString path() const { return useErrorFile_ ? errorPath_ : monthPath_; }
  int retries() const { return retries_; }

  // Appends the lines as one record. False when the retry under a new name failed too, or when
  // a field holds a control character; then *error names the file and the reason.
  bool append(const QStringList& lines, QString* error = nullptr);

  // Appends the records to the file at `path` in one whole write, flushed to the disk, or
  // nothing (no retry under another name). False with *error on failure.
  static bool appendRecords(const QString& path, const QList<QStringList>& records, QString* error = nullptr);

  // The record as written: each line trimmed, in the narrow code page, shifted, CR LF.
  static QByteArray encodeRecord(const QStringList& lines);
  // The lines of a raw-data file read back (unshifted), for checks and recalculation.
  static QStringList readLines(const QString& path, bool* ok = nullptr, QString* unreadable = nullptr);

 private:
  void renameForRetry();

  QString monthPath_;
  QString errorPath_;
  bool useErrorFile_ = false;
  int retries_ = 0;
};

}  // namespace tubalyx
