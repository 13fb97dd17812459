#pragma once
// The clinical analysis: the stored results of one run (or all of them) as a selection, the
// particulars of a row, deleting a row, recalculating it from its raw-data record, and the run's
// curves. Choosing a run whose raw-data file is missing first writes that file from the rows
// (the reading strings of older results were kept in the database). The window binds it.
//
// Every change to a stored result is written with its audit rows in one transaction, under the
// user's reason; the user is asked for it just before the change (after any question of its
// own), and cancelling the reason cancels the change.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "clinical/AnalysisCurves.h"
#include "clinical/CurveStore.h"
#include "clinical/RunTable.h"
#include "db/AuditQuery.h"
#include "db/AuditTrail.h"
#include "db/CliniExamListTable.h"
#include "db/DeletedResultsTable.h"
#include "kinetics/ClinicalCurveSet.h"

namespace tubalyx {

class Canvas;
class Database;
class Prompter;
class SqliteError;
struct SiteSettings;

class ClinicalAnalysis {
 public:
  enum class CurveMode { ShowAll, EraseAll, ShowChosen, EraseChosen };

  ClinicalAnalysis(Database& db, DataPaths paths, SiteSettings& settings, Prompter& prompter, QString user,
                   const Clock& clock = SystemClock::instance());

  // Who changes a result now and why, as the audit trail records it.
  AuditActor auditActor(const QString& reason) const;
  // The reason for a change described by `change`, from the reason box; no value when the user
  // cancels.
  std::optional<QString> askReason(const QString& change) const;
  // The audit rows of the row (from 0), oldest first; empty when none can be read.
  std::vector<AuditRecord> history(int index) const;

  // "不限" followed by every test time, newest first; read once.
  const QStringList& testTimes() const { return testTimes_; }
  // The window became active: the log entry and the selection of every result.
  void activate();
  void closed() const;

  // A choice in the test-time list: the selection, then the run's raw-data file (written from
  // the rows when missing) loaded into the run table.
  void chooseTestTime(const QString& testTime);
  const QString& testTime() const { return testTime_; }
  bool specific() const;
  QString runFile() const { return runFile_; }

  int count() const { return ids_.size(); }
  CliniExamListRow row(int index) const;  // from 0; read when first needed
  // The particulars line of the row, written into the text box when it is clicked.
  QString particulars(int index) const;
  void setCurrent(int index) { current_ = index; }
  int current() const { return current_; }

  // "编辑本行": true when the editor may open on the current row (else the error is told).
  bool mayEdit();
  // "删除本行": asks, then asks the reason, then deletes the current row and remembers its record
  // key (the start-up check never offers it again). True when a row was deleted; a database
  // failure is told with its reason and keeps the row.
  bool deleteCurrent();
  // "重新计算": re-reads the site settings, then recalculates the current row; the reason is
  // asked only when a result would change. Returns the text for the status line ("" when there
  // is nothing to say).
  QString recalculateCurrent();
  // Recalculates the current row with these settings and rewrites 平均时间, 实测值, 变异系数
  // with one audit row per changed column under `reason` (the editor's, after it saved).
  // A row without a record stays as it was and the status text says so; a database failure is
  // told with its reason and leaves the row as it was.
  QString RecalculateRecord(const SiteSettings& settings, const QString& reason);
  // Every row of the chosen run recalculated from one load of its raw-data file and rewritten in
  // one transaction with its audit rows, all under one reason: all of them or none. Rows
  // without their record, or whose recalculation stops, stay as they were and are counted.
  struct RunRecalculation {
    int rewritten = 0;
    int unmatched = 0;
    QStringList stopped;  // the message of every row whose recalculation stopped
    QString failure;      // the database error when nothing could be written
  };
  RunRecalculation RecalculateRun(const SiteSettings& settings, const QString& reason);

  // Curve page. Showing it needs a specific test time (else the warning; false); it draws with
  // the ranges the page's boxes hold.
  bool showCurvePage(const CurveRanges& ranges);
  void confirmRanges(const CurveRanges& ranges);  // "确定"
  void restoreRanges();                           // "还原"
  void setCurveMode(CurveMode mode);
  void resultClicked(int index);  // a click in the curve page's list, from 0
  CurveMode curveMode() const { return mode_; }
  const CurveRanges& ranges() const { return ranges_; }
  void drawCurves(Canvas& canvas) const;
  const CurveStore& curves() const { return curves_; }
  const RunTable& runTable() const { return table_; }

 private:
  void select(const QString& testTime);
  QList<CliniExamListFilter> runFilter() const;
  void reloadRows();
  void prepareRunFile();
  bool archive(const QList<CliniExamListRow>& rows);
  QList<CliniExamListRow> selectionRows() const;
  void loadRunTable();
  void log(const QString& text) const;
  using ReasonSource = std::function<std::optional<QString>(const CliniExamListRow& row)>;
  QString recalculate(const SiteSettings& settings, const ReasonSource& reason);
  QString recalculateStored(const SiteSettings& settings, const ReasonSource& reason);
  void tellDatabaseFailure(const QString& what, const SqliteError& e) const;
  DeletedResult deletionOf(const CliniExamListRow& row, const QString& reason) const;

  Database& db_;
  DataPaths paths_;
  SiteSettings& settings_;
  Prompter& prompter_;
  QString user_;
  const Clock& clock_;
  ClinicalCurveSet curveSet_;
  QStringList testTimes_;
  QString testTime_;
  QString runFile_;
  QList<qint64> ids_;
  mutable QHash<qint64, CliniExamListRow> rows_;
  int current_ = 0;
  RunTable table_;
  CurveStore curves_;
  CurveRanges ranges_;
  CurveMode mode_ = CurveMode::ShowAll;
};

// The particulars line of a stored result ("【姓名】…；【科别】…").
QString ParticularsText(const CliniExamListRow& row);

}  // namespace tubalyx
