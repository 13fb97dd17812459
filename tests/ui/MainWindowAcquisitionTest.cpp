/*
 * Drives the main window's first work button against a simulated reader. The test sets a small
 * time scale, points the COM1 variable at the simulator's device, starts the program in a
 * temporary data folder and logs in with the default administrator password. A repeating timer
 * closes the clinical acquisition window once it becomes the active modal widget. The test then
 * checks the detected port and serial, the two button states and the operation log.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "SimulatedInstrument.h"
#include "TempDataFolder.h"
#include "app/Startup.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "ui/CliniExamFrm1.h"
#include "ui/LoginFrm.h"

using namespace tubalyx;

namespace {
constexpr const char* kScenario = R"([instrument]
serial=RVD-1702-0318
modules=16
[temperature]
points=0:37.0
)";

// Returns log texts oldest first: entries come newest first and each is prepended, so entries C,
// B, A end up as A, B, C.
QStringList LogTexts(OperationLog& log) {
  QStringList texts;
  for (const LogEntry& e : log.entriesNewestFirst()) texts.prepend(e.text);
  return texts;
}
}  // namespace

// The first work button searches the ports, finds the simulated reader on COM1, opens the
// clinical acquisition window on it, and after that window closes stays disabled.
TEST(MainWindowAcquisition, SearchFindsTheReaderAndOpensTheClinicalWindowOnce) {
  setTimeScaleForTesting(0.05);
  SimulatedInstrument instrument(kScenario, 0.05);
  ASSERT_TRUE(instrument.started());
  qputenv("TUBALYX_COM1", instrument.device().toLocal8Bit());
  TempDataFolder folder;
  ScriptedPrompter prompter;
  StartupOutcome startup = RunStartup(folder.paths(), prompter);
  ASSERT_TRUE(startup.ok);
  ui::TLoginFrm window(folder.paths(), std::move(startup), prompter);
  window.show();
  window.passwordBox()->setText(ResultsDatabase::defaultAdminPassword());
  window.confirmLogin();

  bool clinicalWindowSeen = false;
  QTimer closer;
  // The clinical window runs modally, so only a timer can reach it. Closing it from here is what
  // lets the wait below see the main window again.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* clinical = qobject_cast<ui::TCliniExamFrm1*>(QApplication::activeModalWidget())) {
      clinicalWindowSeen = true;
      clinical->close();
    }
  });
  closer.start(50);
  window.firstWorkButton();
  EXPECT_FALSE(window.close());  // refused while the search runs
  ASSERT_TRUE(RunEventsUntil([&] { return clinicalWindowSeen && window.isVisible(); }, 30000));

  EXPECT_EQ(window.runState().instrumentPort, 1);
  EXPECT_TRUE(window.runState().instrumentSerial.contains("1702-0318"));
  EXPECT_FALSE(window.session().controls().firstEnabled);
  EXPECT_TRUE(window.session().controls().secondEnabled);
  const QStringList texts = LogTexts(*window.shared().log);
  EXPECT_TRUE(texts.contains("点击数据采集！"));
  EXPECT_EQ(texts.count("退出临床数据采集！"), 1);
  // Clears the variable and restores the normal time scale so that later tests do not inherit this
  // test's settings.
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1);
}
