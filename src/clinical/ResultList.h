#pragma once
// The result list of the clinical report: one row of eleven cells per stored result (running
// number, name, dilution, value, unit, CV, item, judgement, lot, print mark, missing-readings
// note) below a header row, and the tables the printed list and the spreadsheet are made from.
// A result that must be measured again has neither value nor judgement: only its note.
#include <QList>
#include <QStringList>

#include "db/CliniExamListTable.h"

namespace tubalyx {

inline constexpr int kResultListColumns = 11;
inline constexpr int kPrintMarkColumn = 9;
inline constexpr int kMissingReadingsColumn = 10;
inline constexpr int kResultsPerListPage = 32;
// The printed list holds four pages; results beyond them are not printed (the window says so).
inline constexpr int kPrintedListPages = 4;
inline constexpr int kPrintedResultsMax = kResultsPerListPage * kPrintedListPages;
inline const QString kPrintMark = QStringLiteral("√");
inline const QString kLeaveOutMark = QStringLiteral("×");

class ResultList {
 public:
  static const QStringList& header();

  void fill(const QList<CliniExamListRow>& rows);
  int size() const { return static_cast<int>(rows_.size()); }
  // Result row i (0 = the first result, below the header).
  const QStringList& row(int i) const { return rows_[i]; }
  // "√" becomes "×"; anything else becomes "√".
  void toggleMark(int i);
  // Names of the results whose 实测值 could not be judged.
  const QStringList& unreadableNames() const { return unreadable_; }
  bool exceedsPrintedPages() const { return size() > kPrintedResultsMax; }

  // Header and the first 128 results, columns 0 to 8 trimmed; a result marked "×" is empty. A
  // result with a missing-readings note carries it as a tenth cell.
  QList<QStringList> printTable() const;
  // Header and every result, all eleven columns, as the spreadsheet gets them.
  QList<QStringList> cells() const;

 private:
  QList<QStringList> rows_;
  QStringList unreadable_;
};

}  // namespace tubalyx
