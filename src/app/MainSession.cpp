/*
 * Holds the main window's state as plain fields: the RunState shared with the rest of the program,
 * and the MainControls that the window copies onto its widgets. Login fills the user fields of
 * RunState, then calls setMode and keepReadOnly, so the read-only rule is applied last.
 * startAcquisition locks nearly every control through setSearchLock. searchFinished unlocks them
 * only when the search failed; otherwise acquisitionClosed restores them later.
 */
#include "app/MainSession.h"

#include "app/UserAccounts.h"

namespace tubalyx {

MainSession::MainSession(RunState& state, UserAccounts& accounts, QString dataRoot, QString versionText, LogWriter log,
                         bool readOnly)
    : state_(state), accounts_(accounts), userNames_(accounts.userNames()), dataRoot_(std::move(dataRoot)),
      versionText_(std::move(versionText)), log_(std::move(log)), readOnly_(readOnly) {}

QStringList MainSession::userNames() const { return userNames_; }

void MainSession::activated() {
  // While away_ is set, this activation only clears the flag, so switching back from another
  // program leaves the switches alone.
  if (away_) {
    away_ = false;
    return;
  }
  // Each real activation allows closing again and turns raw reply logging off.
  state_.mainMayClose = true;
  state_.rawReplyLogging = false;
  log("进入软件！");
}

bool MainSession::login(const QString& pickedName, const QString& password) {
  log("软件版本：" + versionText_);
  const LoginOutcome outcome = accounts_.login(pickedName, password);
  // Kept from every attempt, so the window reads the refusal of the latest try only.
  loginRefusal_ = outcome.refusal;
  if (!outcome.accepted) return false;
  state_.loginUser = outcome.user.name;
  state_.loginIsAdmin = outcome.user.isAdmin;
  // Example: dataRoot "D:/Data" and user "user1" give "D:/Data/user1".
  state_.userFolder = dataRoot_ + "/" + state_.loginUser;
  controls_.menuUsersEnabled = true;
  controls_.menuImportEnabled = true;
  // Reapplies the mode already in state, which also writes the mode's log entry and enables the
  // second and third buttons.
  setMode(state_.workMode);
  controls_.status = "登陆用户: " + pickedName + (readOnly_ ? "（只读）" : "");
  controls_.modeGroupEnabled = true;
  controls_.firstEnabled = true;
  controls_.loginVisible = false;
  controls_.logViewerEnabled = true;
  controls_.menuAuditEnabled = state_.loginIsAdmin;
  // Runs after everything has been enabled, so read-only disabling wins over the enabling above.
  keepReadOnly();
  return true;
}

namespace {
struct ModeFace {
  const char* first;
  const char* second;
  const char* third;
  const char* logText;
};
constexpr ModeFace kClinicalFace{"临床检查数据采集", "临床检查数据报告", "临床检查数据分析", "点击临床检查！"};
// The second and third captions swap places between modes, matching secondButton and thirdButton:
// in clinical mode the second opens the report, in product mode the analysis.
constexpr ModeFace kProductFace{"器械检查数据采集", "器械检查数据分析", "器械检查数据报告", "点击器械检查！"};
}  // namespace

void MainSession::setMode(WorkMode mode) {
  state_.workMode = mode;
  const ModeFace& face = mode == WorkMode::Clinical ? kClinicalFace : kProductFace;
  controls_.firstCaption = face.first;
  controls_.secondCaption = face.second;
  controls_.thirdCaption = face.third;
  log(face.logText);
  controls_.secondEnabled = true;
  controls_.thirdEnabled = true;
  controls_.systemSetupEnabled = true;
  controls_.menuAboutEnabled = true;
  keepReadOnly();
}

// What writes stays shut in a read-only program: acquisition, the user window (users and the
// unit name), the curve import, the clinical analysis (edit, delete, recalculate) and the
// product analysis (stores results, deletes runs, writes curve files). The product mode's
// third button opens nothing and stays.
bool MainSession::mayOpen(WorkWindow which) const {
  // Only the clinical report and the empty window pass in read-only; every other window is
  // refused.
  return !readOnly_ || which == WorkWindow::ClinicalReport || which == WorkWindow::None;
}

void MainSession::keepReadOnly() {
  if (!readOnly_) return;
  controls_.firstEnabled = false;
  controls_.systemSetupEnabled = false;
  controls_.menuUsersEnabled = false;
  controls_.menuImportEnabled = false;
  // The button that opens a writing analysis window depends on the mode: the third in clinical
  // mode, the second in product mode.
  if (state_.workMode == WorkMode::Clinical)
    controls_.thirdEnabled = false;
  else
    controls_.secondEnabled = false;
}

// Neither loginVisible nor logViewerEnabled is touched, so the log viewer stays as login left it.
void MainSession::setSearchLock(bool locked) {
  const bool on = !locked;
  controls_.firstEnabled = on;
  controls_.secondEnabled = on;
  controls_.thirdEnabled = on;
  controls_.systemSetupEnabled = on;
  controls_.exitEnabled = on;
  controls_.rewriteEnabled = on;
  controls_.confirmEnabled = on;
  controls_.modeGroupEnabled = on;
  controls_.menuUsersEnabled = on;
  controls_.menuImportEnabled = on;
  controls_.menuAboutEnabled = on;
  // Even when unlocked, the audit menu returns only for an administrator.
  controls_.menuAuditEnabled = on && state_.loginIsAdmin;
}

WorkWindow MainSession::startAcquisition() {
  log("点击数据采集！");
  setSearchLock(true);
  return state_.workMode == WorkMode::Clinical ? WorkWindow::ClinicalAcquisition : WorkWindow::ProductAcquisition;
}

void MainSession::searchProgress(const QString& scanText) {
  // A visible panel also makes mayClose false.
  controls_.scanPanelVisible = !scanText.isEmpty();  // an empty text hides the panel
  controls_.scanPanelText = scanText;
}

void MainSession::searchFinished(bool found) {
  controls_.scanPanelVisible = false;
  // A found device keeps the controls locked and closing forbidden until acquisitionClosed.
  if (found) {
    state_.mainMayClose = false;
    return;
  }
  setSearchLock(false);
}

void MainSession::acquisitionClosed(WorkWindow which) {
  state_.mainMayClose = true;
  controls_.firstEnabled = false;
  controls_.secondEnabled = true;
  controls_.thirdEnabled = true;
  controls_.exitEnabled = true;
  controls_.modeGroupEnabled = true;
  // The trail window only reads, so no acquisition has a reason to keep it shut.
  controls_.menuAuditEnabled = state_.loginIsAdmin;
  // After a product acquisition, the users, import and About menus stay disabled from the search
  // lock; only system setup comes back.
  if (which == WorkWindow::ClinicalAcquisition) {
    controls_.menuUsersEnabled = true;
    controls_.menuAboutEnabled = true;
    controls_.menuImportEnabled = true;  // the window itself logs "退出临床数据采集！"
  } else {
    controls_.systemSetupEnabled = true;
  }
}

WorkWindow MainSession::secondButton() {
  log("点击数据分析！");
  return state_.workMode == WorkMode::Clinical ? WorkWindow::ClinicalReport : WorkWindow::ProductAnalysis;
}

WorkWindow MainSession::thirdButton() {
  log("点击数据报告！");
  // In product mode the third button opens nothing.
  return state_.workMode == WorkMode::Clinical ? WorkWindow::ClinicalAnalysis : WorkWindow::None;
}

void MainSession::manualImportChosen() { log("点击手动导入标曲！"); }

void MainSession::scanImportChosen() {
  log("点击二维码导入标曲！");
  // The flag is left in the shared RunState for the import step to read.
  state_.scanImportMode = true;
}

}  // namespace tubalyx
