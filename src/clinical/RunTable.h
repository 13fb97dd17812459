#pragma once
// The run table: one clinical raw-data file read back into memory (up to 769 records of 24
// fields, numbered from 1 in file order), and the record key that ties a stored result row to
// its record. A record is appended again whenever a result's particulars are corrected, so
// where several records carry a row's key the last one in the file counts.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "db/CliniExamListTable.h"

namespace tubalyx {

// Fields of a raw-data record, numbered from 1 as in the file.
namespace RecordField {
enum : int {
  Name = 1, Sex, Age, CaseNumber, Department, InpatientNumber, Bed, SampleNumber, Dilution, Item, QcPotency,
  TestTime, SampleKind, Doctor, Tube, Validity, Lot, Operator, MeanTime, Measured, Cv, Readings1, Readings2,
  Sequence
};
}

// The result columns of CliniExamList that fill record fields 1 to 24, in record order.
const QStringList& RecordColumns();

class RunTable {
 public:
  static constexpr int kRecords = 769;
  static constexpr int kFields = 24;
  using Record = std::array<QString, kFields>;

  // Empties the table, then reads the file when it exists (records of 24 shifted lines until
  // the end of the file or 769 records; a record cut short keeps empty fields). Each load of
  // an existing file also rewrites the plain copy `plainCopy` (123.txt), every field of all
  // 769 records on a line of its own. False when the file does not exist. A file that has
  // not changed since this table last read it (raw-data files only grow) is not read again:
  // the table and the plain copy would come out the same.
  bool load(const QString& rawDataFile, const QString& plainCopy);
  void clear() {
    records_.clear();
    keys_.clear();
    loaded_ = {};
  }

  // Number of records read (the rest of the 769 are empty).
  int count() const { return static_cast<int>(records_.size()); }
  // Field f (1..24) of record r (1..769); empty outside the records read.
  QString field(int r, int f) const;

  // Fields 1 to 18 and 24 of the record, joined as read.
  QString recordKey(int r) const;
  // The record whose key equals `key`, the last such in file order; 0 when there is none.
  int findRecord(const QString& key) const;

  // The key of a result row: its record columns 1 to 18 and 数据串3, each trimmed, joined.
  static QString rowKey(const CliniExamListRow& row);
  // The key of a record given as its lines (field 1 first), joined as read.
  static QString recordKeyOf(const QStringList& lines);

 private:
  bool writePlainCopy(const QString& path) const;

  std::vector<Record> records_;
  std::vector<QString> keys_;  // recordKey of each record read
  struct Loaded {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const Loaded&) const = default;
  } loaded_;
};

}  // namespace tubalyx
