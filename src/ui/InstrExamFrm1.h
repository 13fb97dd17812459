/*
 * Declares the product acquisition dialog, which owns its TubePlan, AcquisitionSession, ProductRun
 * and CurveChoice by value and keeps the database, run state, prompter, serial link and clock only
 * as references. The public getters expose those engines and the child controls they are bound to,
 * while private build, slot and helper methods cover setup, plan editing, running and curve
 * viewing. Because the engines are plain members, they are constructed in declaration order (plan,
 * session, run, curve choice) and destroyed in reverse when the dialog goes away.
 */
#pragma once
// The product acquisition window "器械检查数据采集": the test head, the detection item and time,
// the tube plan with its wizard, row menu and templates, the reference curve, the wavelength,
// and the run with its live curves and results list. The rules live in the product engines
// (TubePlan, PlanTemplate, ProductRun) and the acquisition session that drives the
// instrument; this window binds them to controls.
#include <QDialog>
#include <array>
#include <optional>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "clinical/CurveChoice.h"
#include "instrument/AcquisitionSession.h"
#include "product/ProductHeadCheck.h"
#include "product/ProductRun.h"
#include "product/TubePlan.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace tubalyx {
class Database;
class Prompter;
class SerialLink;
struct RunState;
}  // namespace tubalyx

namespace tubalyx::ui {

class TInstrExamFrm1 : public QDialog {
  Q_OBJECT
 public:
  // The clock defaults to SystemClock::instance(). Any other Clock passed in is kept by reference
  // in clock_, like db, state, prompter and serial, so each of these must outlive the window. The
  // paths argument is held in a DataPaths member of its own.
  TInstrExamFrm1(Database& db, const DataPaths& paths, RunState& state, Prompter& prompter, SerialLink& serial,
                 QWidget* parent = nullptr, const Clock& clock = SystemClock::instance());
  ~TInstrExamFrm1() override;

  // These getters return the stored members as they stand, with no copying or checks. The widget
  // pointers start as nullptr in their field declarations.
  const TubePlan& plan() const { return plan_; }
  ProductRun& run() { return run_; }
  AcquisitionSession& session() { return session_; }
  QTableWidget* planGrid() const { return planGrid_; }
  QTableWidget* resultsList() const { return results_; }
  QComboBox* kindBox() const { return kind_; }
  QSpinBox* parallelsBox() const { return parallels_; }
  QSpinBox* startTubeBox() const { return startTube_; }
  QSpinBox* levelsBox() const { return levels_; }
  // The index is converted to size_t and used with operator[] without a bounds check, so which
  // must be 0 to 4. A negative value wraps to a huge index.
  QLineEdit* numericBox(int which) const { return numeric_[size_t(which)]; }
  QLineEdit* sampleNameBox() const { return sampleName_; }
  QPushButton* fillButton() const { return fill_; }
  QPushButton* saveTemplateButton() const { return saveTemplate_; }
  QPushButton* loadTemplateButton() const { return loadTemplate_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* selfTestButton() const { return selfTest_; }
  QButtonGroup* wavelengthGroup() const { return wavelengths_; }
  QPushButton* changeWavelengthButton() const { return changeWavelength_; }
  QComboBox* curveChoiceBox() const { return curveChoice_; }
  QPushButton* previousButton() const { return previous_; }
  QPushButton* nextButton() const { return next_; }
  QLabel* rawReplySwitch() const { return rawSwitch_; }
  // Returns a QStringList, so callers get copies rather than the six status QLabel pointers held
  // in statusPanels_.
  QStringList statusPanels() const;
  const CurveChoice& curveChoice() const { return choice_; }
  QButtonGroup* itemGroup() const { return items_; }
  QButtonGroup* timeGroup() const { return times_; }
  ProductItem item() const;
  int detectionMinutes() const;
  // The row the pop-up menu acts on (the row last clicked).
  int menuRow() const { return menuRow_; }
  void rowCommand(int which);  // 0 删除一行, 1 上移一行, 2 下移一行, 3 全部重填
  void redraw();
  void showWarnings();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The result is an optional, so callers must handle an object that maps to no HeadBoxField.
  std::optional<HeadBoxField> headFieldOf(const QObject* watched) const;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc closes through closeEvent too, so a run keeps its window.
  void reject() override { close(); }

 private:
  QWidget* buildSetupSheet();
  QWidget* buildHead();
  QWidget* buildChoices();
  QWidget* buildFillPanel();
  QWidget* buildPlanGrid();
  QWidget* buildRunPanel();
  QWidget* buildWavelengthPanel();
  QWidget* buildCurveSheet();
  QWidget* buildCurveControls();
  QWidget* buildStatusBar();
  void connectSession();
  void showRunState();
  void startRun();
  void stopRun();
  void runEnded();
  void changeWavelength();
  void wavelengthDone(bool changed);
  void chooseCurves(int mode);
  void resultChosen(int row);
  void stepCurve(int delta);
  void loadHeadSuggestions();
  void activate();
  void chooseKind(int kind);
  void chooseItem(int item);
  void chooseTime(int minutes);
  void fillPlan();
  void saveTemplate();
  void loadTemplate();
  void chooseReferenceCurve();
  void openSelfTest();
  void showReference();
  void cellClicked(int row, int column);
  void cellEdited(int row, int column);
  void showPlan();
  void clearFillBoxes();
  // Const helpers that read the controls and return a request or setup by value without changing
  // the window's state.
  FillRequest fillRequest() const;
  ProductRunSetup runSetup() const;
  void log(const QString& text) const;

  // Kept by reference, so the window never owns these objects and must not outlive them.
  Database& db_;
  DataPaths paths_;
  RunState& state_;
  Prompter& prompter_;
  SerialLink& serial_;
  const Clock& clock_;
  // The plan, session, run and curve choice are declared in this order, which fixes their
  // construction order.
  TubePlan plan_;
  AcquisitionSession session_;
  ProductRun run_;
  CurveChoice choice_;
  // Starts at 1, so a row command issued before any click acts on row 1.
  int menuRow_ = 1;
  // Starts false.
  bool showingPlan_ = false;

  QTabWidget* tabs_ = nullptr;
  QLineEdit* testDate_ = nullptr;
  QComboBox* operator_ = nullptr;
  QComboBox* reagentLot_ = nullptr;
  QComboBox* standardLot_ = nullptr;
  QComboBox* waterLot_ = nullptr;
  QComboBox* sensitivity_ = nullptr;
  QComboBox* roomTemp_ = nullptr;
  QLineEdit* incubator_ = nullptr;
  QButtonGroup* items_ = nullptr;
  QButtonGroup* times_ = nullptr;
  QComboBox* kind_ = nullptr;
  QSpinBox* parallels_ = nullptr;
  QSpinBox* startTube_ = nullptr;
  QSpinBox* levels_ = nullptr;
  QLineEdit* standardLotBox_ = nullptr;
  QLineEdit* sampleName_ = nullptr;
  QLineEdit* sampleLot_ = nullptr;
  QComboBox* unit_ = nullptr;
  // 首个浓度, 稀释倍数, 稀释倍数/浓度, 加入标准品, 加入标准品浓度: digits and the point only.
  std::array<QLineEdit*, 5> numeric_{};
  std::array<QGroupBox*, 3> groups_{};  // 标准品, 样品, 阳性对照
  QPushButton* fill_ = nullptr;
  QPushButton* saveTemplate_ = nullptr;
  QPushButton* loadTemplate_ = nullptr;
  QTableWidget* planGrid_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* selfTest_ = nullptr;
  QPushButton* reference_ = nullptr;
  QLabel* equation_ = nullptr;
  QLabel* range_ = nullptr;
  QLineEdit* startTime_ = nullptr;
  QLineEdit* elapsed_ = nullptr;
  QLineEdit* temperature_ = nullptr;
  QLineEdit* instrument_ = nullptr;
  QButtonGroup* wavelengths_ = nullptr;
  QPushButton* changeWavelength_ = nullptr;
  QWidget* wavelengthChoice_ = nullptr;
  // Starts true, before any wavelength change has taken place.
  bool wavelengthOffered_ = true;
  QLabel* rawSwitch_ = nullptr;
  // Six labels in a fixed-size array, value-initialised to nullptr until they are assigned.
  std::array<QLabel*, 6> statusPanels_{};
  QComboBox* curveChoice_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QLabel* plot_ = nullptr;
  QLabel* strip_ = nullptr;
  QTableWidget* results_ = nullptr;
  QLabel* warningStatus_ = nullptr;
};

}  // namespace tubalyx::ui
