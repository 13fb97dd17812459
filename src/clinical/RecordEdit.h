#pragma once
// Correcting the particulars of one stored clinical result. Saving appends a corrected copy of
// the sample's record (with its unchanged reading strings) to the run's raw-data file, which
// is never rewritten, then writes the row, then recalculates it: the copy is what ties the
// corrected row to its readings. The user's reason is asked before anything is written; the
// row's changed columns are audited with the write, and the recalculation under the same reason.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "base/DataPaths.h"
#include "clinical/RunTable.h"

namespace tubalyx {

class ClinicalAnalysis;
class Database;
class Prompter;
struct SiteSettings;

// The texts the editor shows, in the order of a record's fields 1 to 18, then the rest.
struct EditorFields {
  QString name, sex, age, caseNumber, department, inpatient, bed, sampleNumber, dilution, item, qcPotency,
      testTime, sampleKind, doctor, tube, validity, lot, operatorName;
  QString sequence, instrument, lisState;

  QStringList recordFields() const;  // fields 1 to 18
};

class RecordEdit {
 public:
  // Works on the analysis's current row and test time.
  RecordEdit(Database& db, DataPaths paths, SiteSettings& settings, Prompter& prompter, ClinicalAnalysis& analysis);

  // Activation: the fields from the row, the doctor list, the run's record. Messages for a
  // lot without curves, a missing file or a row without its record.
  void open();
  const EditorFields& shown() const { return shown_; }
  const QStringList& doctors() const { return doctors_; }
  // The lots of stored curves for the item, decoded, in table order.
  QStringList lotsFor(const QString& item) const;
  static QString unitFor(const QString& item);

  bool saveEnabled() const { return saveEnabled_; }
  // Changing the item, the lot or the LIS state enables saving again.
  void selectionChanged() { saveEnabled_ = true; }

  // "确定": true when saved (the editor closes). The recalculation's status text, if any, is
  // left in status(). A cancelled reason saves nothing and keeps the editor open (false).
  bool save(const EditorFields& fields);
  const QString& status() const { return status_; }

 private:
  enum class RowWrite { Written, Gone, Failed };
  RowWrite writeRow(const EditorFields& fields, qint64 cliniId, const QString& reason);

  Database& db_;
  DataPaths paths_;
  SiteSettings& settings_;
  Prompter& prompter_;
  ClinicalAnalysis& analysis_;
  QList<QPair<QString, QString>> lotItems_;  // distinct (lot, item) of the stored curves
  QStringList doctors_;
  EditorFields shown_;
  RunTable table_;
  QString runFile_;
  int record_ = 0;  // the row's record in the editor's run table
  bool saveEnabled_ = true;
  QString status_;
};

}  // namespace tubalyx
