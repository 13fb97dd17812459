#pragma once
// The main window: login, work-mode choice, launcher of every work window, and owner of the
// run state, the results database and the operation log for the whole run.
#include <QMainWindow>
#include <memory>

#include "base/DataPaths.h"
#include "app/MainSession.h"
#include "app/UserAccounts.h"
#include "base/RunState.h"
#include "app/Startup.h"
#include "instrument/InstrumentSearch.h"
#include "instrument/SerialLink.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tubalyx {
class Prompter;
}

namespace tubalyx::ui {

class TLoginFrm : public QMainWindow {
  Q_OBJECT
 public:
  TLoginFrm(DataPaths paths, StartupOutcome startup, Prompter& prompter, QWidget* parent = nullptr);
  ~TLoginFrm() override;

  RunState& runState() { return state_; }
  MainSession& session() { return *session_; }
  StartupOutcome& shared() { return startup_; }

  // Entry points the controls call; public so a test can drive the real window.
  void confirmLogin();
  void chooseMode(WorkMode mode);
  void firstWorkButton();
  void secondWorkButton();
  void thirdWorkButton();
  void openLogViewer();
  void openAbout();
  void openUserSetup();
  void openAuditTrail();
  void manualImport();
  void scanImport();
  // Yes to the start-up question about curve files in the drop folder. True when a complete
  // set was stored: the program has ended (the window is closed).
  bool importWaitingCurves();

  QComboBox* userPicker() const { return userPicker_; }
  QLineEdit* passwordBox() const { return passwordBox_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void applyControls();
  void openWorkWindow(WorkWindow which);
  void searchFinished(bool found);
  void openCurveImport();

  DataPaths paths_;
  StartupOutcome startup_;
  Prompter& prompter_;
  RunState state_;
  std::unique_ptr<UserAccounts> accounts_;
  std::unique_ptr<MainSession> session_;
  SerialLink serial_;
  InstrumentSearch search_;
  WorkWindow pendingAcquisition_ = WorkWindow::None;

  QComboBox* userPicker_ = nullptr;
  QLineEdit* passwordBox_ = nullptr;
  QLabel* userLabel_ = nullptr;
  QLabel* passwordLabel_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* rewrite_ = nullptr;
  QGroupBox* modeGroup_ = nullptr;
  QRadioButton* clinicalMode_ = nullptr;
  QRadioButton* productMode_ = nullptr;
  QPushButton* first_ = nullptr;
  QPushButton* second_ = nullptr;
  QPushButton* third_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPushButton* systemSetup_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* scanPanel_ = nullptr;
  QLabel* hotSpot_ = nullptr;
  QAction* menuUsers_ = nullptr;
  QAction* menuImport_ = nullptr;
  QAction* menuAudit_ = nullptr;
  QAction* menuAbout_ = nullptr;
};

}  // namespace tubalyx::ui
