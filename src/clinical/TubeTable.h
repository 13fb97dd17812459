#pragma once
// The tube table of a clinical run: one row per well (1..128, row 0 holds the headings), 26
// text columns. Samples are written into it sample by sample or in batches, edited, deleted
// and cleared; every refusal is told through the Prompter and leaves the table unchanged.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "clinical/RunLength.h"
#include "clinical/SetupForm.h"

namespace tubalyx {

class Prompter;

namespace TubeColumn {
enum : int {
  Tube = 0, Name, Sex, Age, CaseNumber, Department, InpatientNumber, Bed, SampleNumber, Dilution,
  Item, QcPotency, TestDate, SampleKind, Doctor, Validity, Lot, Operator, Result, Sequence,
  Instrument, Parallel, Receiver, ReceiveTime, SampleState, Diagnosis, Count
};
}

// What the table needs from its surroundings.
struct TubeTableHooks {
  std::function<void(const QString&)> log;                // operation-log entry
  std::function<void()> savePickLists;                    // before every fill
  std::function<void(const QString&)> storeBatchPrefix;   // site settings line 5
  std::function<int(int well)> readingCount;              // readings the well holds now
};

class TubeTable {
 public:
  static const QStringList& headings();

  TubeTable(Prompter& prompter, TubeTableHooks hooks);

  // Cell text; rows outside 0..128 and columns outside 0..25 read as empty.
  const QString& cell(int row, int column) const;
  void setCell(int row, int column, const QString& text);
  // Columns 1..17, each trimmed, joined: rows with equal identity are one sample's tubes.
  QString identity(int row) const;
  bool isEmpty(int row) const { return identity(row).isEmpty(); }

  // The sequence number shared by the rows of one fill; 2 when the window is activated.
  int sequence() const { return sequence_; }
  void resetSequence() { sequence_ = 2; }

  // A click on a row chooses it as the next start tube (the heading row counts as 1).
  static void clickRow(SetupForm& form, int row) { form.fields.startTube = row < 1 ? 1 : row; }

  bool fillSingle(SetupForm& form);
  bool fillBatch(SetupForm& form);
  bool refillAll();
  // Loads the row's sample into the form for correction and a new single fill.
  bool editRow(SetupForm& form, int row);
  bool deleteRow(int row);

 private:
  using Row = std::array<QString, TubeColumn::Count>;

  bool refusesTypedText(SetupForm& form, bool batch);
  bool refusesLipoSampleKind(const SampleFields& fields);
  bool tubeNotPulled(int row) const;
  bool tubeMeasured(int row) const;
  static QString measuredTubeRefusal(int row);
  QStringList singleFillRefusals(int wells, int start, int parallel, const QString& key) const;
  Row sampleRow(const SampleFields& fields, const QString& name, int row) const;
  void writeSample(const SampleFields& fields, const QString& name, int firstRow);
  QString rowLogText(int row) const;
  int firstRowWithIdentity(const QString& key) const;
  int rowsWithIdentity(const QString& key) const;
  void clearColumns(int row, int from, int to);
  static void loadRow(const Row& row, SampleFields& fields);

  Prompter& prompter_;
  TubeTableHooks hooks_;
  std::array<Row, kWellCount + 1> rows_;
  int sequence_ = 2;
};

// The dilution as it is written into the table: a decimal number in general format, 1 when the
// text is not a number ("10.0" becomes "10").
QString NormalisedDilution(const QString& text);

}  // namespace tubalyx
