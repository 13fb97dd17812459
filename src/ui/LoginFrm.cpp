/*
 * Runs the program's main window. Every enable, caption, visibility and status choice is left to
 * MainSession, and applyControls copies the session's MainControls into the widgets after each
 * step. Login, mode choice, the three work buttons and the import menu call the session first and
 * then refresh the controls. The first work button starts an instrument search, and the
 * acquisition window opens only when that search reports a find. Work windows run modally while
 * the main window is hidden. Closing is refused while the session forbids it or a search runs;
 * otherwise the serial link is closed and, when not read-only, the database is copied for exit.
 */
#include "ui/LoginFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "base/Prompter.h"
#include "app/Version.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "ui/About.h"
#include "ui/AuditTrailFrm.h"
#include "ui/CULog.h"
#include "ui/CliniExamFrm1.h"
#include "ui/CliniExamFrm2.h"
#include "ui/CliniExamFrm3.h"
#include "ui/InstrExamFrm1.h"
#include "ui/InstrExamFrm2.h"
#include "ui/VerdictPanel.h"
#include "ui/IM_STD.h"
#include "ui/PlacedWidgets.h"
#include "ui/UserSetupFrm.h"
#include "curves/CurveImport.h"

namespace tubalyx::ui {

// The member initialisers build serial_ and search_ on state_, and search_ also takes serial_ and
// the prompter. The accounts and the session are created in the body, after the signal connections
// are made.
TLoginFrm::TLoginFrm(DataPaths paths, StartupOutcome startup, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent),
      paths_(std::move(paths)),
      startup_(std::move(startup)),
      prompter_(prompter),
      serial_(state_),
      search_(state_, serial_, prompter) {
  serial_.setPrompter(&prompter_);
  // Each scan text update goes to the session. applyControls then copies the session's controls,
  // so the new progress reaches the scan panel text.
  connect(&search_, &InstrumentSearch::scanTextChanged, this, [this](const QString& text) {
    session_->searchProgress(text);
    applyControls();
  });
  connect(&search_, &InstrumentSearch::finished, this, &TLoginFrm::searchFinished);
  // Leaving for another program and coming back is no activation of this program's own.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Leaving for another program is reported to the session at once, with no deferral.
    if (state != Qt::ApplicationActive) {
      session_->programLeft();
      return;
    }
    // The main window's own activation, if it is the window that came back, comes first.
    QTimer::singleShot(0, this, [this] { session_->programReturned(); });
  });
  // The same logging callback goes to both the accounts and the session, so their operations reach
  // the operation log through AddLogEntry.
  const auto logEntry = [](const QString& op, const QString& text) { AddLogEntry(op, text); };
  // MainSession receives *accounts_, so the accounts object must be created before the session.
  accounts_ = std::make_unique<UserAccounts>(startup_.database->db(), SystemClock::instance(), logEntry);
  session_ = std::make_unique<MainSession>(state_, *accounts_, paths_.root(), FileVersionText(), logEntry,
                                           startup_.readOnly);
  // A read-only start adds "（只读）" to the title, so the mode stays visible for the whole run.
  setWindowTitle(QString("Tubalyx(Tubalyx)检测系统") + (startup_.readOnly ? "（只读）" : ""));
  setFixedSize(678, 432);
  buildMenus();
  buildControls();
  // The user list is filled only after buildControls has created the picker. The first
  // applyControls then sets which login and work controls are shown and enabled.
  userPicker_->addItems(session_->userNames());
  applyControls();
}

TLoginFrm::~TLoginFrm() = default;

void TLoginFrm::buildMenus() {
  menuUsers_ = menuBar()->addAction("用户设置", this, &TLoginFrm::openUserSetup);
  QMenu* import = menuBar()->addMenu("导入曲线");
  import->addAction("手动导入", this, &TLoginFrm::manualImport);
  import->addAction("二维码导入", this, &TLoginFrm::scanImport);
  menuImport_ = import->menuAction();
  menuAudit_ = menuBar()->addAction("审计追踪", this, &TLoginFrm::openAuditTrail);
  menuAbout_ = menuBar()->addAction("关于", this, &TLoginFrm::openAbout);
}

void TLoginFrm::buildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  QFont titleFont = font();
  titleFont.setPointSize(20);
  titleFont.setBold(true);
  Label(central, "Tubalyx 检测系统", QRect(40, 20, 400, 40))->setFont(titleFont);
  Label(central, "——适用RVD动态试管检测仪", QRect(180, 62, 260, 24));
  Label(central, "For Win7,Win8,Win10", QRect(180, 86, 260, 20));

  userLabel_ = Label(central, "用户", QRect(40, 140, 50, 28));
  userPicker_ = new QComboBox(central);
  userPicker_->setGeometry(100, 140, 180, 28);
  userPicker_->setMaxVisibleItems(4);
  passwordLabel_ = Label(central, "密 码", QRect(40, 185, 50, 28));
  passwordBox_ = new QLineEdit(central);
  passwordBox_->setGeometry(100, 185, 180, 28);
  passwordBox_->setEchoMode(QLineEdit::Password);
  confirm_ = Button(central, "确认", QRect(100, 230, 85, 32));
  rewrite_ = Button(central, "重写", QRect(195, 230, 85, 32));
  // Enter in the password box only moves focus to 确认. Login runs from the button's clicked signal.
  connect(passwordBox_, &QLineEdit::returnPressed, confirm_, [this] { confirm_->setFocus(); });
  connect(confirm_, &QPushButton::clicked, this, &TLoginFrm::confirmLogin);
  connect(rewrite_, &QPushButton::clicked, passwordBox_, &QLineEdit::clear);

  modeGroup_ = new QGroupBox("临床/器械", central);
  modeGroup_->setGeometry(340, 120, 300, 56);
  clinicalMode_ = new QRadioButton("临床检查", modeGroup_);
  clinicalMode_->setGeometry(20, 24, 120, 24);
  clinicalMode_->setChecked(true);
  productMode_ = new QRadioButton("器械检查", modeGroup_);
  productMode_->setGeometry(160, 24, 120, 24);
  // Both radio buttons route through chooseMode, so the session always learns the mode the user
  // clicked.
  connect(clinicalMode_, &QRadioButton::clicked, this, [this] { chooseMode(WorkMode::Clinical); });
  connect(productMode_, &QRadioButton::clicked, this, [this] { chooseMode(WorkMode::Product); });

  // The three work buttons start with empty captions. applyControls sets their text from the
  // session's controls for the current mode and login state.
  first_ = Button(central, "", QRect(340, 190, 300, 36));
  second_ = Button(central, "", QRect(340, 236, 300, 36));
  third_ = Button(central, "", QRect(340, 282, 300, 36));
  exit_ = Button(central, "退出", QRect(340, 328, 300, 36));
  exit_->setToolTip("结束本次测试");
  // Nothing in this file makes this button visible; applyControls only changes its enabled state.
  systemSetup_ = Button(central, "系统设置", QRect(40, 328, 100, 32));
  systemSetup_->setVisible(false);
  connect(first_, &QPushButton::clicked, this, &TLoginFrm::firstWorkButton);
  connect(second_, &QPushButton::clicked, this, &TLoginFrm::secondWorkButton);
  connect(third_, &QPushButton::clicked, this, &TLoginFrm::thirdWorkButton);
  connect(exit_, &QPushButton::clicked, this, &TLoginFrm::close);
  connect(systemSetup_, &QPushButton::clicked, this, &TLoginFrm::openUserSetup);

  // The scan panel takes the first work button's geometry, so while it is shown it covers that
  // button during a search.
  scanPanel_ = Label(central, "Scanning", first_->geometry());
  scanPanel_->setAlignment(Qt::AlignCenter);
  scanPanel_->setAutoFillBackground(true);
  scanPanel_->setVisible(false);
  status_ = Label(central, "", QRect(40, 370, 400, 24));
  // The two-space label sits in the top-right corner of the 678-pixel-wide window. The event
  // filter turns a double-click on it into openLogViewer.
  hotSpot_ = Label(central, "  ", QRect(678 - 24, 0, 24, 20));
  hotSpot_->installEventFilter(this);
}

void TLoginFrm::applyControls() {
  // Every field is read from the session on each call, so this can be repeated after any session
  // change without tracking what changed.
  const MainControls& c = session_->controls();
  for (QWidget* w : std::initializer_list<QWidget*>{userLabel_, passwordLabel_, userPicker_, passwordBox_, confirm_, rewrite_})
    w->setVisible(c.loginVisible);
  confirm_->setEnabled(c.confirmEnabled);
  rewrite_->setEnabled(c.rewriteEnabled);
  modeGroup_->setEnabled(c.modeGroupEnabled);
  first_->setEnabled(c.firstEnabled);
  second_->setEnabled(c.secondEnabled);
  third_->setEnabled(c.thirdEnabled);
  exit_->setEnabled(c.exitEnabled);
  systemSetup_->setEnabled(c.systemSetupEnabled);
  menuUsers_->setEnabled(c.menuUsersEnabled);
  menuImport_->setEnabled(c.menuImportEnabled);
  menuAbout_->setEnabled(c.menuAboutEnabled);
  menuAudit_->setEnabled(c.menuAuditEnabled);
  first_->setText(c.firstCaption);
  second_->setText(c.secondCaption);
  third_->setText(c.thirdCaption);
  status_->setText(c.status);
  scanPanel_->setVisible(c.scanPanelVisible);
  scanPanel_->setText(c.scanPanelText);
}

void TLoginFrm::confirmLogin() {
  // On refusal, the session's reason is shown and the password is cleared and refocused, and the
  // controls stay as they were.
  if (!session_->login(userPicker_->currentText(), passwordBox_->text())) {
    prompter_.error(session_->loginRefusal());
    passwordBox_->clear();
    passwordBox_->setFocus();
    return;
  }
  passwordBox_->clear();  // the typed password is not kept in the hidden box for the whole run
  applyControls();
}

void TLoginFrm::chooseMode(WorkMode mode) {
  (mode == WorkMode::Clinical ? clinicalMode_ : productMode_)->setChecked(true);
  session_->setMode(mode);
  applyControls();
}

void TLoginFrm::openWorkWindow(WorkWindow which) {
  // The session has the last word on opening a window. Each case builds its window on the stack
  // and runs it modally, and the window is destroyed when its braces close.
  if (!session_->mayOpen(which)) return;
  switch (which) {
    case WorkWindow::ClinicalAcquisition: {
      TCliniExamFrm1 window(startup_.database->db(), paths_, state_, startup_.settings, prompter_, serial_, this);
      window.exec();
      break;
    }
    case WorkWindow::ProductAcquisition: {
      TInstrExamFrm1 window(startup_.database->db(), paths_, state_, prompter_, serial_, this);
      window.exec();
      break;
    }
    case WorkWindow::ClinicalReport: {
      TCliniExamFrm3 window(startup_.database->db(), paths_, state_, startup_.settings, prompter_, this);
      window.exec();
      break;
    }
    case WorkWindow::ClinicalAnalysis: {
      TCliniExamFrm2 window(startup_.database->db(), paths_, startup_.settings, prompter_, state_.loginUser, this);
      window.exec();
      break;
    }
    case WorkWindow::ProductAnalysis: {
      // Only an administrator login gives the verdict panel the settings, so only that login may
      // choose criteria; others pass nullptr.
      TInstrExamFrm2 window(startup_.database->db(), paths_, prompter_, startup_.settings.unitName(), this);
      window.setLoginUser(state_.loginUser);
      window.verdictPanel()->allowChoice(state_.loginIsAdmin ? &startup_.settings : nullptr, state_.loginUser,
                                         &startup_.database->db());
      window.exec();
      break;
    }
    case WorkWindow::None: break;
  }
}

void TLoginFrm::firstWorkButton() {
  // The guard repeats the button's enabled state because this entry point is public. The pending
  // window records which acquisition window the search leads to.
  if (!session_->controls().firstEnabled) return;
  pendingAcquisition_ = session_->startAcquisition();
  applyControls();
  // The search starts after the controls are refreshed, so the starting state shows before any
  // scan progress arrives.
  search_.start();
}

void TLoginFrm::searchFinished(bool found) {
  // The session learns the outcome first. With no instrument found, the main window stays shown
  // with the refreshed controls.
  session_->searchFinished(found);
  applyControls();
  if (!found) return;
  hide();
  openWorkWindow(pendingAcquisition_);
  // The serial link is closed only after the modal acquisition window returns. The session is then
  // told which acquisition ended before the main window comes back.
  serial_.close();
  session_->acquisitionClosed(pendingAcquisition_);
  applyControls();
  show();
}

void TLoginFrm::secondWorkButton() {
  hide();
  // The session decides which window this button means for the current mode. WorkWindow::None
  // opens nothing, but the window is still hidden and shown again.
  openWorkWindow(session_->secondButton());
  show();
}

void TLoginFrm::thirdWorkButton() {
  hide();
  openWorkWindow(session_->thirdButton());
  show();
}

void TLoginFrm::openLogViewer() {
  // Before login the viewer is refused with a prompt instead of silently doing nothing.
  if (!session_->controls().logViewerEnabled) {
    prompter_.information("请先登录，登录后才能查看操作日志。");
    return;
  }
  TCULog viewer(*startup_.log, this);
  viewer.exec();
}

void TLoginFrm::openAbout() {
  Tabout about(this);
  about.exec();
}

void TLoginFrm::openUserSetup() {
  // A read-only start never opens user setup.
  if (session_->readOnly()) return;
  TUserSetupFrm window(*accounts_, state_, startup_.settings, paths_.settingsFile(), prompter_, this);
  window.exec();
}

void TLoginFrm::openAuditTrail() {
  // The guard repeats the menu's enabled state because this entry point is public.
  if (!session_->controls().menuAuditEnabled) return;
  TAuditTrailFrm window(startup_.database->db(), SystemClock::instance(), prompter_, this);
  window.exec();
}

void TLoginFrm::manualImport() {
  // The session is told which import route was chosen before the shared import window opens.
  session_->manualImportChosen();
  openCurveImport();
}

void TLoginFrm::scanImport() {
  session_->scanImportChosen();
  openCurveImport();
}

// New curves and factors take effect at the next start, so a stored set ends the program.
void TLoginFrm::openCurveImport() {
  // A read-only start opens no import window.
  if (session_->readOnly()) return;
  TIM_STD window(startup_.database->db(), paths_, state_, startup_.settings, prompter_, this);
  window.exec();
  // close() passes through closeEvent, which can still refuse to close.
  if (window.restartRequired()) close();
}

bool TLoginFrm::importWaitingCurves() {
  CurveImport import(startup_.database->db(), paths_, prompter_, CurveImport::startupImportUser());
  // False when no complete set was stored; the window then stays open.
  if (!import.importAtStartup(paths_.curveDropFolder())) return false;
  close();
  return true;
}

bool TLoginFrm::event(QEvent* event) {
  // The session sees each activation of this window. The deferred programReturned call in the
  // constructor runs after it.
  if (event->type() == QEvent::WindowActivate) session_->activated();
  return QMainWindow::event(event);
}

bool TLoginFrm::eventFilter(QObject* watched, QEvent* event) {
  // The double-click on the hot spot is consumed; all other events go on to the base filter.
  if (watched == hotSpot_ && event->type() == QEvent::MouseButtonDblClick) {
    openLogViewer();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TLoginFrm::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the program running while the session forbids closing or an
  // instrument search is still in progress.
  if (!session_->mayClose() || search_.searching()) {
    event->ignore();
    return;
  }
  // The serial link is closed before the database copy and the farewell prompt.
  serial_.close();
  QString error;
  // A read-only program leaves the exit copy to the program that writes the database: a copy
  // taken while the other one stores could be torn, and would replace a good one.
  if (startup_.database && !startup_.readOnly && !startup_.database->copyForExit(&error))
    prompter_.warning("数据库备份到 " + paths_.exitCopy() + " 失败：" + error);
  prompter_.information("退出检测系统!" + QString(20, ' '));
  event->accept();
}

}  // namespace tubalyx::ui
