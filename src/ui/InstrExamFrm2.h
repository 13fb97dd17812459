#pragma once
// The product analysis window "器械检查数据分析": the stored runs with their filters, the run's
// standard curve (store, load, encrypt, merge), the analysis report grid, the single-sample
// report form with result storage, and the kinetic curves with the tube map. The rules live in
// ProductAnalysis, the run list query, SampleList and the curve files; this window binds them.
#include <QDialog>
#include <QList>
#include <array>

#include "base/ChangeReasons.h"
#include "base/DataPaths.h"
#include "db/TestHeadListTable.h"
#include "product/ProductAnalysis.h"
#include "product/ProductChangeContext.h"
#include "product/StandardCurvePicture.h"
#include "report/PageSource.h"
#include "report/ProductCurvePicture.h"

class QButtonGroup;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QDateTimeEdit;

namespace tubalyx {
class Clock;
class Database;
struct FileAudit;
class Prompter;
}  // namespace tubalyx

namespace tubalyx::ui {

class AuditHistoryView;
class VerdictPanel;

class TInstrExamFrm2 : public QDialog {
  Q_OBJECT
 public:
  TInstrExamFrm2(Database& db, const DataPaths& paths, Prompter& prompter, const QString& hospital = {},
                 QWidget* parent = nullptr);
  ~TInstrExamFrm2() override;

  enum Tab { CurveTab = 0, ReportTab, SampleTab, KineticTab, VerdictTab, HistoryTab, ReturnTab };
  enum Filter { MonthFilter = 0, OperatorFilter, StandardLotFilter, ReagentLotFilter };

  // Who stores, excludes and deletes results and writes curve files (存储, 加密, 合成) in this
  // window (the audit trail names them) and the time their changes are recorded with.
  void setLoginUser(const QString& user) { loginUser_ = user; }
  void setClock(const Clock& clock) { clock_ = &clock; }

  const ProductAnalysis& analysis() const { return analysis_; }
  QTabWidget* tabs() const { return tabs_; }
  QTableWidget* runList() const { return runList_; }
  QComboBox* filter(Filter which) const { return filters_[size_t(which)]; }
  QTableWidget* grid() const { return grid_; }
  // The note under the grid that explains the lost-readings mark (shown only with marked tubes).
  QLabel* lostReadingsNote() const { return lostNote_; }
  QTableWidget* sampleList() const { return samples_; }
  QTableWidget* tubeMap() const { return tubeMap_; }
  VerdictPanel* verdictPanel() const { return verdicts_; }
  // The overall verdict and criteria set of the open run, below the tabs whichever is shown.
  QLabel* verdictStatus() const { return verdictStatus_; }
  QLabel* runWarnings() const { return runWarnings_; }
  QPushButton* storeResultsButton() const { return storeResults_; }
  QPushButton* storeCurveButton() const { return storeCurve_; }
  QPushButton* loadCurveButton() const { return loadCurve_; }
  QPushButton* mergeButton() const { return merge_; }
  QPushButton* encryptButton() const { return encrypt_; }
  QLineEdit* equationBox() const { return equation_; }
  QLineEdit* headBox(int field) const { return head_[size_t(field)]; }
  QComboBox* meanRegressionBox() const { return meanRegression_; }
  QButtonGroup* itemGroup() const { return items_; }
  QSpinBox* thresholdBox() const { return threshold_; }
  QPushButton* thresholdButton() const { return thresholdOk_; }
  // The four printed documents and the print scales ("比例%") they use.
  enum Print { StandardSheet = 0, RunReport, SampleReport, KineticSheet };
  QPushButton* printButton(Print which) const { return print_[size_t(which)]; }
  QSpinBox* scaleBox(Tab tab) const;
  QTableWidget* resultTable() const { return resultTable_; }
  // The open run's history of changes (tab "修改记录"), oldest first.
  AuditHistoryView* historyView() const { return history_; }
  // The run-list pop-up's commands on the current row: 0 分析, 1 删除.
  void runCommand(int which);
  bool curveShown(int tube) const { return shown_[size_t(tube - 1)]; }
  // Closing by any way (button, tab, Escape) keeps the print scales.
  void done(int result) override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QWidget* buildCurveTab();
  QWidget* buildReportTab();
  QWidget* buildSampleTab();
  QWidget* buildKineticTab();
  QWidget* buildHistoryTab();
  ProductChangeContext changeContext();
  void showHistory();
  void fillFilters();
  void queryRuns();
  void openSelectedRun();
  void deleteSelectedRun();
  void analyseAgain();
  void showAnalysis();
  void showGrid();
  void showLostReadings();
  void showHead();
  void drawStandardCurve();
  void drawKineticCurves();
  void showTubeMap();
  void chooseItem(int item);
  void toggleRow(int row);
  void storeCurve();
  void loadCurve();
  void encryptCurves();
  FileAudit curveFileAudit() const;
  void openMerge();
  void prepareSampleForm();
  void forgetSampleForm();
  void chooseSample(int row);
  void storeResults();
  void showVerdictStatus();
  void showRunWarnings();
  void chooseDisplay(int which);
  void mapDoubleClicked(int row, int column);
  void stepTube(int delta);
  void applyToTube(int tube);
  void loadPrintScales();
  void savePrintScales();
  void enablePrinting();
  QHBoxLayout* printRow(Print which, const QString& caption, const QString& hint, int scaleLine);
  std::optional<StandardCurvePlot> standardPlot() const;
  PageSource runReportPages() const;
  PageSource sampleReportPages() const;
  PageSource kineticSheetPages() const;
  PageSource standardSheetPages() const;

  Database& db_;
  DataPaths paths_;
  Prompter& prompter_;
  QString hospital_;
  QString loginUser_;
  const Clock* clock_;
  ChangeReasons reasons_;
  ProductAnalysis analysis_;
  QList<TestHeadRow> runs_;
  std::array<bool, 128> shown_{};
  int displayMode_ = 0;  // 0 all shown, 1 none, 2 show chosen, 3 hide chosen
  int chosenTube_ = 0;
  ProductCurveRanges ranges_;

  QTabWidget* tabs_ = nullptr;
  QTableWidget* runList_ = nullptr;
  std::array<QComboBox*, 4> filters_{};
  QLabel* curvePicture_ = nullptr;
  QButtonGroup* items_ = nullptr;
  QComboBox* meanRegression_ = nullptr;
  QLineEdit* equation_ = nullptr;
  QLineEdit* correlation_ = nullptr;
  QPushButton *storeCurve_ = nullptr, *loadCurve_ = nullptr, *encrypt_ = nullptr, *merge_ = nullptr;
  std::array<QLineEdit*, 10> head_{};
  QLineEdit* reportEquation_ = nullptr;
  QLineEdit* reportCorrelation_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLabel* lostNote_ = nullptr;
  QTableWidget* samples_ = nullptr;
  std::array<QLineEdit*, 7> form_{};
  QDateTimeEdit* sampled_ = nullptr;
  QDateTimeEdit* received_ = nullptr;
  QTableWidget* resultTable_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* storeResults_ = nullptr;
  QLabel* kineticPicture_ = nullptr;
  QTableWidget* tubeMap_ = nullptr;
  QPushButton *previous_ = nullptr, *next_ = nullptr;
  std::array<QPushButton*, 4> displayButtons_{};
  QSpinBox* threshold_ = nullptr;
  QPushButton* thresholdOk_ = nullptr;
  std::array<QSpinBox*, 4> scale_{};
  std::array<QPushButton*, 4> print_{};
  std::array<QSpinBox*, 3> printScale_{};  // tabs 试验数据, 分析报告, 动态曲线
  VerdictPanel* verdicts_ = nullptr;
  QLabel* verdictStatus_ = nullptr;
  AuditHistoryView* history_ = nullptr;
  QLabel* runWarnings_ = nullptr;
};

}  // namespace tubalyx::ui
