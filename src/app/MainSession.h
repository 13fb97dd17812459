#pragma once
// The main window's rules without the window: login, work mode, which controls are enabled and
// visible in each state, the captions of the three work buttons, the close rule and the log
// entries each step writes. The window only mirrors `controls()` onto its widgets.
#include <QList>
#include <QString>
#include <functional>

#include "base/RunState.h"

namespace tubalyx {

class UserAccounts;

struct MainControls {
  bool loginVisible = true;  // user and password labels, picker, box, "确认", "重写"
  bool confirmEnabled = true;
  bool rewriteEnabled = true;
  bool modeGroupEnabled = false;
  bool firstEnabled = false;
  bool secondEnabled = false;
  bool thirdEnabled = false;
  bool exitEnabled = true;
  bool systemSetupEnabled = false;
  bool menuUsersEnabled = false;
  bool menuImportEnabled = false;
  bool menuAboutEnabled = true;
  bool logViewerEnabled = false;  // the hidden hot spot: the log names patients, so only after login
  bool menuAuditEnabled = false;  // the audit trail: administrators only, whenever no search runs
  bool scanPanelVisible = false;
  QString scanPanelText;
  QString status;
  QString firstCaption = "临床数据采集";
  QString secondCaption = "临床数据分析";
  QString thirdCaption = "临床检查报告";
};

// What the second or third work button opens.
enum class WorkWindow { None, ClinicalAcquisition, ProductAcquisition, ClinicalReport, ClinicalAnalysis, ProductAnalysis };

class MainSession {
 public:
  using LogWriter = std::function<void(const QString& operatorName, const QString& text)>;

  // `readOnly`: another program holds the data folder; only the windows that store, change
  // and delete nothing may be opened (the clinical report, the log viewer, the About box).
  MainSession(RunState& state, UserAccounts& accounts, QString dataRoot, QString versionText, LogWriter log,
              bool readOnly = false);

  const MainControls& controls() const { return controls_; }
  const RunState& state() const { return state_; }
  QStringList userNames() const;

  // The main window became the active window (first showing, or a work window or a box closed).
  // The first activation after the user switched to another program is only a return to this
  // one: it writes no entry and leaves the switches alone.
  void activated();
  // The program lost the focus to another program, and got it back (to any of its windows).
  void programLeft() { away_ = true; }
  void programReturned() { away_ = false; }
  // "确认": true when the picked user and password match a user row; otherwise loginRefusal()
  // says why ("密码错误！", or the wait after repeated failures).
  bool login(const QString& pickedName, const QString& password);
  const QString& loginRefusal() const { return loginRefusal_; }
  // A click on the mode group (also applied once at login).
  void setMode(WorkMode mode);

  // First work button: returns the acquisition window of the mode; the search starts now.
  WorkWindow startAcquisition();
  void searchProgress(const QString& scanText);  // the scan panel's text ("扫描COM<n>...")
  // The search ended: on failure everything disabled by startAcquisition comes back.
  void searchFinished(bool found);
  // An acquisition window closed: the first button stays disabled for the rest of the run.
  void acquisitionClosed(WorkWindow which);

  WorkWindow secondButton();
  WorkWindow thirdButton();
  // Menu entries of the curve import.
  void manualImportChosen();
  void scanImportChosen();

  bool mayClose() const { return !controls_.scanPanelVisible && state_.mainMayClose; }
  bool readOnly() const { return readOnly_; }
  // False for a window that writes, in a read-only program (behind the disabled controls, so
  // no path to such a window opens it).
  bool mayOpen(WorkWindow which) const;

 private:
  void log(const QString& text) const { log_(state_.loginUser, text); }
  void setSearchLock(bool locked);
  void keepReadOnly();

  RunState& state_;
  UserAccounts& accounts_;
  QStringList userNames_;  // read once: users created later appear at the next start
  QString loginRefusal_;
  QString dataRoot_;
  QString versionText_;
  LogWriter log_;
  MainControls controls_;
  bool away_ = false;
  bool readOnly_ = false;
};

}  // namespace tubalyx
