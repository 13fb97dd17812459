#pragma once
// The clinical report window without the window: the filter lists, the current selection of
// stored results with its current row, the result list with its print marks and the result
// sheet of the chosen patient. The window mirrors this state onto its controls.
#include <QList>
#include <QStringList>

#include "clinical/ResultList.h"
#include "clinical/ResultSheet.h"
#include "db/ClinicalReportQueries.h"

namespace tubalyx {

class Clock;
class Database;
class Prompter;

inline const QString kNoLimit = QStringLiteral("不限");
inline constexpr qint64 kBackupAdviceCount = 200000;

class ReportBrowser {
 public:
  ReportBrowser(Database& db, Prompter& prompter, const Clock& clock);

  // The lists of the filter boxes, read once when the window is created.
  const QStringList& testTimes() const { return testTimes_; }
  const QStringList& examiners() const { return examiners_; }
  const QStringList& items() const { return items_; }

  // Box texts to a filter ("不限" and empty mean no limit).
  static ReportFilter FilterFromBoxes(const QString& testTime, const QString& examiner, const QString& item);

  // The window became active: every result of the filter, newest first; sets the report date.
  void activate(const ReportFilter& filter);
  // A filter box changed: oldest first, and the backup advice when the database is large.
  void filterChanged(const ReportFilter& filter);
  // "检索": every result whose name contains the text as typed.
  void searchName(const QString& namePart);
  // Double click on a grid row: that patient's results; returns the name put in the name box.
  QString openPatient(int row);
  // Text of the detail box for a grid row.
  QString details(int row) const;
  // Changing the window's page: takes the count the backup advice looks at.
  void pageChanged();

  const QList<CliniExamListRow>& selection() const { return selection_; }
  int currentRow() const { return current_; }
  void setCurrentRow(int row);

  // Showing the page "临床报告单": false (with the warning) when the whole database would be listed.
  bool showReportPage(bool testTimeUnlimited);
  ResultList& list() { return list_; }
  const ResultList& list() const { return list_; }
  const QString& listTestDate() const { return listTestDate_; }
  QStringList patientNames() const;
  void choosePatient(int row);
  ResultSheet& sheet() { return sheet_; }
  const ResultSheet& sheet() const { return sheet_; }
  bool listFilled() const { return listFilled_; }

 private:
  void select(QList<CliniExamListRow> rows);
  void adviseBackupIfLarge();

  Database& db_;
  Prompter& prompter_;
  const Clock& clock_;
  QStringList testTimes_, examiners_, items_;
  QList<CliniExamListRow> selection_;
  int current_ = -1;
  qint64 countTaken_ = 0;
  qint64 activationCount_ = 0;
  QString reportDate_;
  ResultList list_;
  QString listTestDate_;
  ResultSheet sheet_;
  bool listFilled_ = false;
};

}  // namespace tubalyx
