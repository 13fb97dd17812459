#pragma once
// The clinical analysis window "临床检查数据分析": the stored results of one run or of all runs,
// their particulars and history of changes, deleting, recalculating and editing a row (context
// menu), and the run's curves. The rules live in the ClinicalAnalysis engine; this window binds it to controls.
#include <QDialog>

#include "clinical/ClinicalAnalysis.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace tubalyx {
class Database;
class Prompter;
struct SiteSettings;
}  // namespace tubalyx

namespace tubalyx::ui {

class AuditHistoryView;
class ResultGridModel;

class TCliniExamFrm2 : public QDialog {
  Q_OBJECT
 public:
  TCliniExamFrm2(Database& db, const DataPaths& paths, SiteSettings& settings, Prompter& prompter,
                 const QString& user, QWidget* parent = nullptr);
  ~TCliniExamFrm2() override;

  ClinicalAnalysis& analysis() { return analysis_; }
  QTableView* grid() const { return grid_; }
  QMenu* gridMenu() const { return gridMenu_; }
  AuditHistoryView* historyView() const { return history_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QWidget* buildDataPage();
  QWidget* buildCurvePage();
  void testTimeChosen(int index);
  void showRunWarnings(const QString& testTime);
  void rowClicked(int row);
  void showGridMenu(const QPoint& at);
  void editRow();
  void deleteRow();
  void recalculateRow();
  void tabChosen(int index);
  CurveRanges boxRanges() const;
  void confirmRanges();
  void restoreRanges();
  void modeChosen(int mode);
  void curveListClicked(int row);
  void showSelection();
  void showHistory();
  void showCurves();

  Database& db_;
  DataPaths paths_;
  SiteSettings& settings_;
  Prompter& prompter_;
  ClinicalAnalysis analysis_;
  bool activated_ = false;

  QTabWidget* tabs_ = nullptr;
  QComboBox* testTimes_ = nullptr;
  QLineEdit* total_ = nullptr;
  QTableView* grid_ = nullptr;
  ResultGridModel* model_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QMenu* gridMenu_ = nullptr;
  AuditHistoryView* history_ = nullptr;

  QLabel* plot_ = nullptr;
  QLabel* runWarnings_ = nullptr;
  QTableWidget* curveList_ = nullptr;
  QButtonGroup* modes_ = nullptr;
  QSpinBox* timeFrom_ = nullptr;
  QSpinBox* timeTo_ = nullptr;
  QSpinBox* levelFrom_ = nullptr;
  QSpinBox* levelTo_ = nullptr;
};

}  // namespace tubalyx::ui
