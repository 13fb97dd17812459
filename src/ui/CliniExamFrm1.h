#pragma once
// The clinical acquisition window "临床检查数据采集": the tube table with its fill commands, the
// run's controls and the curve sheet. The rules live in the clinical engines (SetupForm,
// TubeTable, ClinicalRun, Evaluation, SampleStore, CurveChoice) and the run's states, timers
// and instrument in the AcquisitionSession; this window binds them to controls and keeps no
// run state of its own.
#include <QDialog>
#include <memory>
#include <vector>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "clinical/ClinicalRun.h"
#include "clinical/CurveChoice.h"
#include "clinical/Evaluation.h"
#include "clinical/SampleStore.h"
#include "clinical/SetupForm.h"
#include "clinical/TubeTable.h"
#include "instrument/AcquisitionSession.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/ClinicalCurveSet.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTimeEdit;

namespace tubalyx {
class Database;
class Prompter;
class SerialLink;
struct RunState;
struct SiteSettings;
}  // namespace tubalyx

namespace tubalyx::ui {

class TCliniExamFrm1 : public QDialog {
  Q_OBJECT
 public:
  TCliniExamFrm1(Database& db, const DataPaths& paths, RunState& state, SiteSettings& settings,
                 Prompter& prompter, SerialLink& serial, QWidget* parent = nullptr,
                 const Clock& clock = SystemClock::instance());
  ~TCliniExamFrm1() override;

  // Entry points of the controls; public so a test can drive the real window.
  void activate();  // what showing the window does: lists, pick lists, module scan
  bool fillSingle();
  bool fillBatch();
  void refillAll();
  void editRow(int row);
  void deleteRow(int row);
  void chooseItem(const QString& item);
  void startRun();
  void stopRun();
  void chooseCurves(int mode);
  void gridCellChosen(int row, int column);
  void previousCurve();
  void nextCurve();
  // "返   回": true when the window closed; otherwise the first sheet is shown again.
  bool returnTab();
  void setWellCount(int wells);
  // Redraws the curve sheet from the run's reading tables.
  void redraw();

  SetupForm& form() { return form_; }
  TubeTable& table() { return table_; }
  ClinicalRun& run() { return run_; }
  const SampleStore& store() const { return store_; }
  QTableWidget* tubeGrid() const { return tubeGrid_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  AcquisitionSession& session() { return session_; }
  bool running() const { return session_.running(); }

 public slots:
  // Esc and every other way of dismissing the dialog go through the close rules.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TubeTableHooks tableHooks();
  QWidget* buildSetupSheet();
  QWidget* buildCurveSheet();
  void connectControls();
  void loadLots();
  bool fill(bool (TubeTable::*command)(SetupForm&));
  void readFields();
  void showFields();
  void showTable();
  void showWarnings();
  void showTableRow(int row);
  void fitResultColumn(QTableWidgetItem* item);
  void setFillEnabled(bool enabled);
  void connectSession();
  void showRunState();
  void showCycle();
  void savePickLists();
  void log(const QString& text) const;

  Database& db_;
  DataPaths paths_;
  RunState& state_;
  SiteSettings& settings_;
  Prompter& prompter_;
  SerialLink& serial_;
  const Clock& clock_;

  AcquisitionSession session_;  // before the engines, which tell the user through it
  SetupForm form_;
  TubeTable table_;
  ClinicalCurveSet curves_;
  ClinicalConcentration concentration_;
  std::unique_ptr<Evaluation> evaluation_;
  SampleStore store_;
  ClinicalRun run_;
  CurveChoice choice_;
  QStringList operators_, doctors_;
  bool activated_ = false;
  bool showingFields_ = false;

  QTabWidget* tabs_ = nullptr;
  QComboBox* operator_ = nullptr;
  QLineEdit* testDate_ = nullptr;
  QComboBox* lipoLot_ = nullptr;
  QLineEdit* lipoValidity_ = nullptr;
  QComboBox* glucanLot_ = nullptr;
  QLineEdit* glucanValidity_ = nullptr;
  QLineEdit* instrument_ = nullptr;
  QSpinBox* startTube_ = nullptr;
  QComboBox* name_ = nullptr;
  QComboBox* sex_ = nullptr;
  QSpinBox* age_ = nullptr;
  QComboBox* caseNumber_ = nullptr;
  QLineEdit* department_ = nullptr;
  QLineEdit* inpatient_ = nullptr;
  QLineEdit* bed_ = nullptr;
  QLineEdit* sampleNumber_ = nullptr;
  QLineEdit* dilution_ = nullptr;
  QComboBox* item_ = nullptr;
  QLineEdit* qcPotency_ = nullptr;
  QLabel* unitLabel_ = nullptr;
  QComboBox* sampleKind_ = nullptr;
  QComboBox* doctor_ = nullptr;
  QLineEdit* validity_ = nullptr;
  QLineEdit* lot_ = nullptr;
  QComboBox* receiver_ = nullptr;
  QDateEdit* receiveDate_ = nullptr;
  QTimeEdit* receiveTime_ = nullptr;
  QLineEdit* sampleState_ = nullptr;
  QLineEdit* diagnosis_ = nullptr;
  QSpinBox* parallel_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLineEdit* prefixMirror_ = nullptr;
  QSpinBox* batchFirst_ = nullptr;
  QSpinBox* batchLast_ = nullptr;
  QPushButton* fillSingle_ = nullptr;
  QPushButton* fillBatch_ = nullptr;
  QPushButton* refill_ = nullptr;
  QLineEdit* startTime_ = nullptr;
  QLineEdit* elapsed_ = nullptr;
  QLineEdit* temperature_ = nullptr;
  QLineEdit* roomTemperature_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QTableWidget* tubeGrid_ = nullptr;
  QLabel* statusText_ = nullptr;
  QLabel* warningStatus_ = nullptr;

  QLabel* plot_ = nullptr;
  QLabel* strip_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QTableWidget* wellGrid_ = nullptr;
  QLabel* hint_ = nullptr;
  QComboBox* curveChoice_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
};

}  // namespace tubalyx::ui
