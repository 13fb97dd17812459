// A walk through every window the main window leads to, the way a user gets there: real mouse
// clicks on the work buttons, the menus, the hidden hot spot and the buttons inside the work
// windows, keys typed into the boxes. Each window must show its caption and close back to the
// window it came from, once with Esc and once with its own return control (the title bar for a
// window that has none). The walk is a table, and the logged-in user is its parameter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <ostream>
#include <memory>

#include "SimulatedInstrument.h"
#include "TempDataFolder.h"
#include "app/Startup.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "curves/CurveImport.h"
#include "db/ResultsDatabase.h"
#include "db/UserTable.h"
#include "log/OperationLog.h"
#include "ui/LoginFrm.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.05;
constexpr int kWindowWalkMs = 20000;
constexpr int kAcquisitionWalkMs = 30000;

QString WithoutBlanks(QString text) { return text.remove(QLatin1Char(' ')); }

// The visible control of `window` whose text, blanks aside, is `text` (captions such as
// "返  回" are spaced out for looks).
template <class Control>
Control* Find(QWidget* window, const QString& text) {
  for (Control* control : window->findChildren<Control*>())
    if (control->isVisible() && WithoutBlanks(control->text()) == WithoutBlanks(text)) return control;
  return nullptr;
}

void Click(QWidget* window, const QString& text) {
  QAbstractButton* button = Find<QAbstractButton>(window, text);
  ASSERT_TRUE(button) << "no button " << text.toStdString() << " in " << window->windowTitle().toStdString();
  ASSERT_TRUE(button->isEnabled()) << text.toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

void ClickTab(QWidget* window, const QString& text) {
  for (QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (!bar->isVisible()) continue;
    for (int i = 0; i < bar->count(); ++i) {
      if (WithoutBlanks(bar->tabText(i)) != WithoutBlanks(text)) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      return;
    }
  }
  FAIL() << "no tab " << text.toStdString() << " in " << window->windowTitle().toStdString();
}

void ClickMenu(QWidget* main, const QString& text) {
  QMenuBar* bar = main->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  for (QAction* action : bar->actions()) {
    if (action->text() != text) continue;
    ASSERT_TRUE(action->isEnabled()) << text.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
    return;
  }
  FAIL() << "no menu " << text.toStdString();
}

bool MenuEnabled(QWidget* main, const QString& text) {
  for (QAction* action : main->findChild<QMenuBar*>()->actions())
    if (action->text() == text) return action->isEnabled();
  ADD_FAILURE() << "no menu " << text.toStdString();
  return false;
}

void ClickMenuEntry(QWidget* popup, const QString& text) {
  auto* menu = qobject_cast<QMenu*>(popup);
  ASSERT_TRUE(menu);
  for (QAction* action : menu->actions())
    if (action->text() == text) return QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  FAIL() << "no menu entry " << text.toStdString();
}

void TypeIntoPasswordBox(QWidget* window, const QString& text) {
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
    if (!box->isVisible() || box->echoMode() != QLineEdit::Password) continue;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, text);
    return;
  }
  FAIL() << "no password box in " << window->windowTitle().toStdString();
}

// Esc where the keyboard is: the focused control, or the window itself.
void PressEsc(QWidget* window) {
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != window) target = window;
  QTest::keyClick(target, Qt::Key_Escape);
}

bool Shows(QWidget* window, const QString& text) {
  return Find<QAbstractButton>(window, text) || Find<QLabel>(window, text) || [&] {
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
      if (group->isVisible() && group->title() == text) return true;
    return false;
  }();
}

using Act = std::function<void(QWidget*)>;
using Ready = std::function<bool(QWidget*)>;

// One step of a walk: the window expected in front (kMain: the main window with nothing over
// it, kPopup: a drop-down menu, else the caption's beginning), when it is ready for the action,
// and the action.
const QString kMain = QStringLiteral("<main window>");
const QString kPopup = QStringLiteral("<menu>");
struct Step {
  QString front;
  Act act;
  Ready ready = nullptr;
};

// How the window under test is closed.
enum class Way { Esc, ReturnControl };

struct Return {
  enum Kind { Button, Tab, TitleBar } kind;
  QString text;
  bool asksFirst = false;  // "是否返回？", answered Yes
};

// One row of the walk: in which mode, how the window is reached (steps from the main window),
// its caption, what must show in it, its own return control, and the windows it was opened
// from (closed with Esc afterwards, innermost first).
struct WalkEntry {
  const char* name;
  WorkMode mode;
  QList<Step> open;
  QString caption;
  Return returnControl;
  QStringList parents = {};
  QString shows = {};
  bool acquisition = false;  // uses the run's one acquisition: a fresh main window
  Ready ready = nullptr;     // the window is ready to be closed (the instrument answered, ...)
  QString adminMenu = {};    // opened from this menu by administrators only; disabled for others
};

Step OnMain(const Act& act) { return {kMain, act}; }
Step ClickButtonIn(const QString& front, const QString& text, const Ready& ready = nullptr) {
  return {front, [text](QWidget* w) { Click(w, text); }, ready};
}
Step MenuEntry(const QString& text) {
  return {kPopup, [text](QWidget* popup) { ClickMenuEntry(popup, text); }};
}
Step Gate(const QString& password) {
  return {"导入标准曲线", [password](QWidget* w) {
            TypeIntoPasswordBox(w, password);
            Click(w, "确定");
          }};
}
Act WorkButton(const QString& caption) {
  return [caption](QWidget* main) { Click(main, caption); };
}
Act Menu(const QString& text) {
  return [text](QWidget* main) { ClickMenu(main, text); };
}
// The log viewer hides behind two blanks in the top right corner of the main window.
void DoubleClickHotSpot(QWidget* main) {
  QWidget* central = static_cast<QMainWindow*>(main)->centralWidget();
  QWidget* spot = central->childAt(QPoint(central->width() - 8, 8));
  ASSERT_TRUE(spot) << "no hot spot";
  QTest::mouseDClick(spot, Qt::LeftButton);
}
Ready Enabled(const QString& text) {
  return [text](QWidget* w) {
    QAbstractButton* button = Find<QAbstractButton>(w, text);
    return button && button->isEnabled();
  };
}

const Return kTitleBar{Return::TitleBar, {}};

QList<WalkEntry> WalkTable(ScriptedPrompter& prompter) {
  const auto clinical = WorkMode::Clinical;
  const auto product = WorkMode::Product;
  const QString productAcquisition = "器械检查数据采集";
  // The instrument has answered once 开  始 is offered.
  const Step selfTest = ClickButtonIn(productAcquisition, "仪器自检", Enabled("开  始"));
  const Step wavelength{productAcquisition,
                        [](QWidget* w) {
                          Click(w, "660");
                          Click(w, "改变波长");
                        },
                        [](QWidget* w) { return Enabled("开  始")(w) && Enabled("改变波长")(w); }};
  return {
      {"user window", clinical, {OnMain(Menu("用户设置"))}, "系统设置", {Return::Tab, "返       回"}},
      {"log viewer", clinical, {OnMain(DoubleClickHotSpot)}, "CULog", kTitleBar},
      {"curve import password", clinical, {OnMain(Menu("导入曲线")), MenuEntry("手动导入")}, "导入标准曲线",
       {Return::Button, "取消"}, {}, "导入密码"},
      {"curve import", clinical,
       {OnMain(Menu("导入曲线")), MenuEntry("手动导入"), Gate(ResultsDatabase::defaultAdminPassword())},
       "导入标准曲线", kTitleBar, {}, "删除标准曲线"},
      {"calibration", clinical,
       {OnMain(Menu("导入曲线")), MenuEntry("手动导入"), Gate(CurveImport::serviceAccessCode())}, "导入标准曲线",
       kTitleBar, {}, "仪器校准"},
      {"scanned-code import", clinical, {OnMain(Menu("导入曲线")), MenuEntry("二维码导入")}, "导入标准曲线",
       kTitleBar},
      {"about", clinical, {OnMain(Menu("关于"))}, "关于", kTitleBar},
      {"audit trail", product, {OnMain(Menu("审计追踪"))}, "审计追踪", {Return::Button, "返  回"}, {}, "查询", false,
       nullptr, "审计追踪"},
      {"clinical report", clinical, {OnMain(WorkButton("临床检查数据报告"))}, "临床检查报告", {Return::Tab, "返   回"}},
      {"quality control", clinical, {OnMain(WorkButton("临床检查数据报告")), ClickButtonIn("临床检查报告", "质控")},
       "质控分析", kTitleBar, {"临床检查报告"}},
      {"clinical analysis", clinical, {OnMain(WorkButton("临床检查数据分析"))}, "临床检查数据分析",
       {Return::Tab, "返    回"}},
      {"product analysis", product, {OnMain(WorkButton("器械检查数据分析"))}, "器械检查数据分析",
       {Return::Button, "返  回"}},
      {"curve merge", product, {OnMain(WorkButton("器械检查数据分析")), ClickButtonIn("器械检查数据分析", "合成")},
       "标准曲线合成", {Return::Button, "返  回"}, {"器械检查数据分析"}},
      {"clinical acquisition", clinical, {OnMain(WorkButton("临床检查数据采集"))}, "临床检查数据采集: COM1",
       {Return::Tab, "返   回", true}, {}, {}, true, Enabled("开  始")},
      {"product acquisition", product, {OnMain(WorkButton(productAcquisition))}, "器械检查数据采集: COM1",
       {Return::Tab, "返   回", true}, {}, {}, true, Enabled("开  始")},
      {"self-test", product, {OnMain(WorkButton(productAcquisition)), selfTest}, "Tubalyx（Tubalyx）系统自检",
       {Return::Button, "结束自检"}, {productAcquisition}, {}, true},
      {"wavelength change", product, {OnMain(WorkButton(productAcquisition)), wavelength}, productAcquisition,
       {Return::Tab, "返   回", true}, {}, {}, true,
       [&prompter](QWidget* w) { return prompter.wasTold("波长改变完成!") && Enabled("改变波长")(w); }},
  };
}

// Runs a list of steps against whatever window is in front. Each step waits until its window
// is in front (and ready), then acts a moment later, so that an action that opens a modal
// window does not hold up the watching. After the time limit it records what stood in front
// and hides every modal window, so a stuck walk fails instead of hanging.
class StepRunner {
 public:
  StepRunner(QWidget* main, QList<Step> steps) : main_(main), steps_(std::move(steps)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
  }

  // True when every step ran; otherwise failure() says where the walk stopped.
  bool run(int timeoutMs) {
    deadline_.start();
    timeoutMs_ = timeoutMs;
    poll_.start(20);
    RunEventsUntil([this] { return finished_ || failed_; }, timeoutMs + 5000);
    poll_.stop();
    return finished_ && !failed_;
  }
  const QString& failure() const { return failure_; }

 private:
  QWidget* front() const {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return main_->isVisible() ? main_ : nullptr;
  }
  bool matches(const Step& step, QWidget* w) const {
    if (!w) return false;
    if (step.front == kMain) return w == main_;
    if (step.front == kPopup) return qobject_cast<QMenu*>(w) != nullptr;
    return w != main_ && w->windowTitle().startsWith(step.front) && (!step.ready || step.ready(w));
  }
  void tick() {
    if (busy_ || finished_ || failed_) return;
    if (deadline_.elapsed() > timeoutMs_) return giveUp();
    QWidget* w = front();
    const Step& step = steps_[next_];
    if (!matches(step, w)) return;
    ++next_;
    busy_ = true;
    QPointer<QWidget> target(w);
    const Act act = step.act;
    const bool last = next_ == steps_.size();
    QTimer::singleShot(0, [this, target, act, last] {
      busy_ = false;
      if (target && act) act(target);  // may open a modal window: the poll goes on meanwhile
      if (last) finished_ = true;
    });
  }
  void giveUp() {
    QWidget* w = front();
    failure_ = QStringLiteral("step %1 of %2 waits for \"%3\"; in front: %4")
                   .arg(next_ + 1)
                   .arg(steps_.size())
                   .arg(steps_[next_].front, w ? (w == main_ ? kMain : w->windowTitle()) : QStringLiteral("nothing"));
    failed_ = true;
    while (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
  }

  QWidget* main_;
  QList<Step> steps_;
  qsizetype next_ = 0;
  QTimer poll_;
  QElapsedTimer deadline_;
  int timeoutMs_ = 0;
  bool busy_ = false;
  bool finished_ = false;
  bool failed_ = false;
  QString failure_;
};

struct WalkUser {
  QString name;
  QString password;
  bool isAdmin = true;
  bool created = false;  // added to the user table before the start (not the default user)
};

void PrintTo(const WalkUser& user, std::ostream* out) { *out << user.name.toStdString(); }

// A started program: data folder, main window built as the program builds it, shown, the
// user logged in through the login controls.
class Program {
 public:
  Program(const WalkUser& user, ScriptedPrompter& prompter) {
    StartupOutcome startup = RunStartup(folder_.paths(), prompter);
    EXPECT_TRUE(startup.ok);
    if (user.created) AddUser(startup.database->db(), user.name, user.password, user.isAdmin);
    main_ = std::make_unique<ui::TLoginFrm>(folder_.paths(), std::move(startup), prompter);
    main_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    login(user);
  }
  ~Program() {
    main_->runState().mainMayClose = true;
    main_->close();
  }
  ui::TLoginFrm& main() { return *main_; }

 private:
  void login(const WalkUser& user) {
    QComboBox* picker = main_->userPicker();
    picker->setFocus();
    for (int i = 0; i < picker->count() && picker->currentText() != user.name; ++i) QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_EQ(picker->currentText(), user.name);
    QTest::mouseClick(main_->passwordBox(), Qt::LeftButton);
    QTest::keyClicks(main_->passwordBox(), user.password);
    QTest::keyClick(main_->passwordBox(), Qt::Key_Return);  // moves to "确认"
    Click(main_.get(), "确认");
    ASSERT_EQ(main_->runState().loginUser, user.name);
  }

  TempDataFolder folder_;
  std::unique_ptr<ui::TLoginFrm> main_;
};

QString ProductScenario() {
  QFile file(QStringLiteral(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/product.ini"));
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

class MainWindowWalk : public ::testing::TestWithParam<WalkUser> {
 protected:
  MainWindowWalk() { setTimeScaleForTesting(kScale); }
  ~MainWindowWalk() override {
    qunsetenv("TUBALYX_COM1");
    setTimeScaleForTesting(1);
  }

  // The steps of one walk: the mode chosen on the main window, the way to the window, the
  // window closed by `way`, its parents closed with Esc, and the main window in front again.
  QList<Step> walk(const WalkEntry& entry, Way way) {
    QList<Step> steps = entry.open;
    const WorkMode mode = entry.mode;
    const Act open = steps[0].act;
    steps[0].act = [mode, open](QWidget* main) {
      auto* radio = Find<QRadioButton>(main, mode == WorkMode::Clinical ? "临床检查" : "器械检查");
      ASSERT_TRUE(radio);
      QTest::mouseClick(radio, Qt::LeftButton);
      open(main);
    };
    const QString shows = entry.shows;
    const Ready ready = entry.ready;
    const Return control = entry.returnControl;
    ScriptedPrompter& answers = prompter;
    steps << Step{entry.caption,
                  [way, control, &answers](QWidget* w) {
                    if (way == Way::Esc) return PressEsc(w);
                    if (control.asksFirst) answers.answerQuestions({true});
                    switch (control.kind) {
                      case Return::Button: return Click(w, control.text);
                      case Return::Tab: return ClickTab(w, control.text);
                      case Return::TitleBar: w->close(); return;
                    }
                  },
                  [shows, ready](QWidget* w) { return (shows.isEmpty() || Shows(w, shows)) && (!ready || ready(w)); }};
    for (const QString& parent : entry.parents) steps << Step{parent, PressEsc};
    steps << OnMain(nullptr);
    return steps;
  }

  ScriptedPrompter prompter;
};

TEST_P(MainWindowWalk, EveryWindowOpensWithItsCaptionAndClosesBackWithEscAndItsReturnControl) {
  const WalkUser user = GetParam();
  std::unique_ptr<Program> shared;
  for (const WalkEntry& entry : WalkTable(prompter)) {
    if (!entry.adminMenu.isEmpty() && !user.isAdmin) {
      if (!shared) shared = std::make_unique<Program>(user, prompter);
      EXPECT_FALSE(MenuEnabled(&shared->main(), entry.adminMenu)) << entry.name;
      continue;
    }
    for (const Way way : {Way::Esc, Way::ReturnControl}) {
      SCOPED_TRACE(std::string(entry.name) + (way == Way::Esc ? " / Esc" : " / return control"));
      prompter.clear();
      std::unique_ptr<SimulatedInstrument> instrument;
      std::unique_ptr<Program> fresh;
      if (entry.acquisition) {  // one acquisition per run: a new program, the simulator as its reader
        shared.reset();
        instrument = std::make_unique<SimulatedInstrument>(ProductScenario(), kScale);
        ASSERT_TRUE(instrument->started());
        qputenv("TUBALYX_COM1", instrument->device().toLocal8Bit());
        fresh = std::make_unique<Program>(user, prompter);
      } else if (!shared) {
        shared = std::make_unique<Program>(user, prompter);
      }
      ui::TLoginFrm& main = fresh ? fresh->main() : shared->main();
      StepRunner runner(&main, walk(entry, way));
      EXPECT_TRUE(runner.run(entry.acquisition ? kAcquisitionWalkMs : kWindowWalkMs)) << runner.failure().toStdString();
      EXPECT_TRUE(main.isVisible());
      if (entry.acquisition) {
        EXPECT_FALSE(main.session().controls().firstEnabled);  // one acquisition per run
      }
    }
  }
}

// In product mode the third button only writes its log entry; the main window stays in front.
TEST_P(MainWindowWalk, TheProductReportButtonOpensNothing) {
  Program program(GetParam(), prompter);
  StepRunner runner(&program.main(), {OnMain([](QWidget* main) {
                                         QTest::mouseClick(Find<QRadioButton>(main, "器械检查"), Qt::LeftButton);
                                         Click(main, "器械检查数据报告");
                                       }),
                                       OnMain(nullptr)});
  EXPECT_TRUE(runner.run(kWindowWalkMs)) << runner.failure().toStdString();
  EXPECT_TRUE(program.main().isVisible());
  QStringList texts;
  for (const LogEntry& e : program.main().shared().log->entriesNewestFirst()) texts << e.text;
  EXPECT_EQ(texts.value(0), "点击数据报告！");
}

// Every window but the audit trail is open to every user; the right decides the page of the
// user window and whether the audit trail opens.
INSTANTIATE_TEST_SUITE_P(Roles, MainWindowWalk,
                         ::testing::Values(WalkUser{"TEVO", ResultsDatabase::defaultAdminPassword()},
                                           WalkUser{"nurse", "pw", false, true}),
                         [](const auto& info) {
                           return std::string(info.param.isAdmin ? "DefaultAdministrator" : "NormalUser");
                         });

}  // namespace
