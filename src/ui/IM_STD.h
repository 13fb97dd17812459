#pragma once
// The curve-import window "导入标准曲线": password gate, import of curve files and scanned codes,
// deletion of a lot's curves, and, behind the service code, the instrument calibration page.
// The rules live in CurveImport and Calibration; this window only binds controls to them.
#include <QDialog>
#include <QList>
#include <array>
#include <memory>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "db/CliniExamStdRow.h"
#include "app/Calibration.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tubalyx {
class CurveImport;
class Database;
class Prompter;
struct RunState;
struct SiteSettings;
}  // namespace tubalyx

namespace tubalyx::ui {

class TIM_STD : public QDialog {
  Q_OBJECT
 public:
  enum class Face { Password, Import, Calibration };

  // Opens in scan mode when state.scanImportMode is set, else in password mode. Closing the
  // window clears state.scanImportMode.
  TIM_STD(Database& db, const DataPaths& paths, RunState& state, SiteSettings& settings, Prompter& prompter,
          QWidget* parent = nullptr, const Clock& clock = SystemClock::instance());
  ~TIM_STD() override;

  // After exec(): a complete curve set was stored or the calibration ran; the program must
  // end so that the next start reads the new curves or factors.
  bool restartRequired() const { return restartRequired_; }
  Face face() const { return face_; }
  bool scanMode() const { return scanMode_; }

  // Entry points of the controls; public so a test can drive the real window.
  void confirmPassword();
  void importCurves();
  void deleteCurves();
  void calibrate();
  void chooseMode(CalibrationMode mode, bool checked);
  void showServiceEdit();
  void saveServiceEdit();
  void scanTick();

  QLineEdit* passwordBox() const { return passwordBox_; }
  QLineEdit* scanBox() const { return scanBox_; }
  QTableWidget* curveList() const { return curveList_; }
  QLineEdit* controlBox(int row, int i) const { return rows_[row].controls[i]; }
  QLineEdit* targetBox(int row) const { return rows_[row].target; }
  QLineEdit* factorBox(int row) const { return rows_[row].factor; }
  QLineEdit* instrumentBox(int row) const { return rows_[row].instrument; }
  QLineEdit* identityBox() const { return identity_; }
  QLineEdit* copyBox() const { return copy_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  struct RowWidgets {
    QLabel* caption = nullptr;
    std::array<QLineEdit*, 5> controls{};
    QLineEdit* target = nullptr;
    QLineEdit* factor = nullptr;
    QLineEdit* instrument = nullptr;
    void setVisible(bool visible, bool withFactor, bool withInstrument) const;
  };

  void buildPasswordBox();
  void buildImportBox();
  void buildCalibrationPage();
  void buildCalibrationRow(int row, const QString& caption, int y);
  void showFace(Face face);
  void enterScanMode();
  void activated();
  void reloadCurveList();
  void endProgram();
  CalibrationMode mode() const;
  CalibrationPage readPage() const;
  void showPage(const CalibrationPage& page);
  void applyModeVisibility();

  Prompter& prompter_;
  RunState& state_;
  const DataPaths paths_;
  std::unique_ptr<CurveImport> import_;
  std::unique_ptr<Calibration> calibration_;
  Face face_ = Face::Password;
  bool scanMode_ = false;
  bool restartRequired_ = false;
  QList<CliniExamStdRow> shownCurves_;

  QGroupBox* passwordGroup_ = nullptr;
  QLineEdit* passwordBox_ = nullptr;
  QGroupBox* importGroup_ = nullptr;
  QTableWidget* curveList_ = nullptr;
  QLabel* scanText_ = nullptr;
  QLineEdit* scanBox_ = nullptr;
  QTimer* scanTimer_ = nullptr;

  QGroupBox* calibrationPage_ = nullptr;
  std::array<RowWidgets, 4> rows_{};
  QLabel* factorHeader_ = nullptr;
  QLabel* instrumentHeader_ = nullptr;
  QLabel* mainLabel_ = nullptr;
  QLabel* secondaryLabel_ = nullptr;
  QLineEdit* identity_ = nullptr;
  QLineEdit* copy_ = nullptr;
  QPushButton* serviceSave_ = nullptr;
  QCheckBox* multiMode_ = nullptr;
  QCheckBox* linkedMode_ = nullptr;
  QLabel* modeHotSpot_ = nullptr;
  QLabel* serviceHotSpot_ = nullptr;
  bool factorsShown_ = false;
};

}  // namespace tubalyx::ui
