/*
 * Runs the login window from a fresh start: it covers the files created at first start, password
 * checks, closing rules, the operation-log viewer, user creation and the read-only mode used when
 * another program holds the folder. Each test starts the program through the startup routine on an
 * empty temporary folder, so state carries over only when a test starts twice in the same folder.
 * Dialogs opened by menus or hot spots are answered by single-shot timers that run inside their
 * modal loops.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "SimulatedInstrument.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "app/InstanceLock.h"
#include "app/Startup.h"
#include "app/Version.h"
#include "base/TimeScale.h"
#include "instrument/InstrumentSearch.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "ui/CULog.h"
#include "ui/LoginFrm.h"
#include "ui/UserSetupFrm.h"
#include "db/PasswordHash.h"
#include "db/UserTable.h"

using namespace tubalyx;

namespace {
// Gives each test an empty data folder and a scripted prompter.
class LoginFrmTest : public ::testing::Test {
 protected:
  std::unique_ptr<ui::TLoginFrm> start() {
    // Uses EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    StartupOutcome startup = RunStartup(folder.paths(), prompter);
    EXPECT_TRUE(startup.ok);
    // The startup outcome is moved into the window, so it is used only there.
    auto window = std::make_unique<ui::TLoginFrm>(folder.paths(), std::move(startup), prompter);
    window->show();
    return window;
  }
  TempDataFolder folder;
  ScriptedPrompter prompter;
};
}  // namespace

TEST_F(LoginFrmTest, FirstStartCreatesFilesAndTheDefaultUserLogsIn) {
  auto window = start();
  EXPECT_TRUE(prompter.wasTold("数据初始化完成..."));
  EXPECT_TRUE(QFile::exists(folder.paths().resultsDatabase()));
  EXPECT_TRUE(QFile::exists(folder.paths().logDatabase()));
  ASSERT_EQ(window->userPicker()->count(), 1);
  EXPECT_EQ(window->userPicker()->currentText(), "TEVO");

  window->passwordBox()->setText("wrong");
  // A wrong password is reported, the box is cleared and no user is logged in.
  window->confirmLogin();
  EXPECT_TRUE(prompter.wasTold("密码错误！"));
  EXPECT_TRUE(window->passwordBox()->text().isEmpty());
  EXPECT_TRUE(window->runState().loginUser.isEmpty());

  // Spaces around the correct password are ignored, so this login succeeds.
  window->passwordBox()->setText(" " + ResultsDatabase::defaultAdminPassword() + " ");
  window->confirmLogin();
  EXPECT_EQ(window->runState().loginUser, "TEVO");
  EXPECT_TRUE(window->passwordBox()->text().isEmpty());
  // After a login the user picker is hidden.
  EXPECT_FALSE(window->userPicker()->isVisible());
  window->chooseMode(WorkMode::Product);
  EXPECT_EQ(window->session().controls().secondCaption, "器械检查数据分析");
}

// The product acquisition searches the ports like the clinical one; with no instrument on any
// port the search fails and gives back everything it locked, the acquisition button included.
TEST_F(LoginFrmTest, ProductAcquisitionSearchesThePortsAndAFailedSearchUnlocksTheWindow) {
  // Scales the program's waits down so that the port search finishes quickly.
  setTimeScaleForTesting(0.05);
  // Points ports 1 to 4 at a file that does not exist, so no instrument answers on any of them.
  for (int port = 1; port <= 4; ++port)
    qputenv(qPrintable(QString("TUBALYX_COM%1").arg(port)), folder.file("no-such-device").toLocal8Bit());
  auto window = start();
  window->passwordBox()->setText(ResultsDatabase::defaultAdminPassword());
  window->confirmLogin();
  window->chooseMode(WorkMode::Product);
  prompter.clear();

  // Starts the search, which locks the acquisition button and the import menu.
  window->firstWorkButton();
  EXPECT_FALSE(window->session().controls().firstEnabled);
  EXPECT_FALSE(window->session().controls().menuImportEnabled);
  EXPECT_FALSE(window->close());  // refused while the search runs
  const auto searchEnded = [&] { return prompter.wasTold(kSearchFailedText); };
  // Waits for the failure message, which signals that the search is over.
  EXPECT_TRUE(RunEventsUntil(searchEnded, 10000));
  EXPECT_TRUE(window->session().controls().firstEnabled);
  EXPECT_TRUE(window->session().controls().menuImportEnabled);
  // The scan panel is hidden again after the failure.
  EXPECT_FALSE(window->session().controls().scanPanelVisible);
  QStringList texts;
  for (const LogEntry& e : window->shared().log->entriesNewestFirst()) texts << e.text;
  EXPECT_TRUE(texts.contains("点击数据采集！"));
  // Only EXPECTs come before this point, so the variables and the time scale are always restored
  // and later tests see the normal values.
  for (int port = 1; port <= 4; ++port) qunsetenv(qPrintable(QString("TUBALYX_COM%1").arg(port)));
  setTimeScaleForTesting(1);
}

TEST_F(LoginFrmTest, CloseCopiesTheDatabaseAndTheViewerShowsThisRunsEntries) {
  auto window = start();
  window->passwordBox()->setText(ResultsDatabase::defaultAdminPassword());
  window->confirmLogin();
  {
    ui::TCULog viewer(*window->shared().log);
    ASSERT_GE(viewer.rowCount(), 2);
    EXPECT_EQ(viewer.cell(0, 3), "点击临床检查！");  // newest first
    EXPECT_EQ(viewer.cell(0, 2), "TEVO");
  }
  EXPECT_TRUE(window->close());
  // Closing tells the exit message and writes a copy of the results database.
  EXPECT_TRUE(prompter.wasTold("退出检测系统!" + QString(20, ' ')));
  QFile copy(folder.paths().exitCopy()), original(folder.paths().resultsDatabase());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  // The copy must match the database byte for byte.
  EXPECT_EQ(copy.readAll(), original.readAll());
}

TEST_F(LoginFrmTest, CloseIsRefusedWhileAnAcquisitionWindowIsOpen) {
  auto window = start();
  // Stands for an acquisition window that is still open.
  window->runState().mainMayClose = false;
  EXPECT_FALSE(window->close());
  // A refused close writes no exit copy.
  EXPECT_FALSE(QFile::exists(folder.paths().exitCopy()));
}

TEST_F(LoginFrmTest, ASecondStartKeepsTheDatabaseAndTheLogOfTheFirst) {
  {
    auto window = start();
    window->passwordBox()->setText(ResultsDatabase::defaultAdminPassword());
    window->confirmLogin();
    ASSERT_TRUE(window->close());
  }
  prompter.clear();
  auto window = start();
  EXPECT_TRUE(prompter.wasTold("数据初始化完成..."));
  EXPECT_EQ(window->userPicker()->currentText(), "TEVO");
  ui::TCULog viewer(*window->shared().log);
  QStringList texts;
  for (int row = 0; row < viewer.rowCount(); ++row) texts << viewer.cell(row, 3);
  EXPECT_EQ(texts.count("点击临床检查！"), 1);  // written in the first run, still there
  // Listed newest first, so the last row is the first run's version entry.
  EXPECT_EQ(texts.last(), "软件版本：" + FileVersionText());  // the oldest entry: the first run's login
}

TEST_F(LoginFrmTest, TheUsersMenuOpensTheUserWindowAndANewUserIsOfferedAtTheNextStart) {
  {
    auto window = start();
    window->passwordBox()->setText(ResultsDatabase::defaultAdminPassword());
    window->confirmLogin();
    // The default user's password is stored as a hash.
    ASSERT_TRUE(IsPasswordHash(LoadUsers(window->shared().database->db()).value(0).password));

    bool seen = false;
    // Runs inside the user window's modal loop. It creates a user and clicks tab 3, which closes
    // the window.
    QTimer::singleShot(0, [&] {
      auto* users = qobject_cast<ui::TUserSetupFrm*>(QApplication::activeModalWidget());
      if (!users) return;
      seen = true;
      QTest::keyClicks(users->nameBox(), "nurse");
      QTest::keyClicks(users->passwordBox(), "pw");
      QTest::mouseClick(users->createButton(), Qt::LeftButton);
      QTabBar* tabs = users->pages()->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());  // "返       回"
    });
    QMenuBar* menus = window->menuBar();
    // Clicks the first menu of the bar, which opens the user window.
    QTest::mouseClick(menus, Qt::LeftButton, {}, menus->actionGeometry(menus->actions().value(0)).center());
    EXPECT_TRUE(seen);
    // The picker is filled once per start, so the new user appears only at the next one.
    EXPECT_EQ(window->userPicker()->count(), 1);  // the picker is filled once per start
    ASSERT_TRUE(window->close());
  }
  auto window = start();
  ASSERT_EQ(window->userPicker()->count(), 2);
  window->userPicker()->setCurrentIndex(1);
  window->passwordBox()->setText("pw");
  window->confirmLogin();
  EXPECT_EQ(window->runState().loginUser, "nurse");
  // A user created this way has no admin rights.
  EXPECT_FALSE(window->runState().loginIsAdmin);
}

namespace {
// Double-clicks the hidden hot spot at the top right and returns the caption of the modal
// window it opened (closed again at once), or an empty text when it opened none.
QString DoubleClickHotSpot(ui::TLoginFrm& window) {
  QWidget* central = window.centralWidget();
  // Probes 8 pixels in from the top-right corner of the central widget.
  QWidget* spot = central->childAt(QPoint(central->width() - 8, 8));
  // A text that matches neither expected value makes the failure show that the spot was not found.
  if (!spot) return "no hot spot";
  QString opened;
  // Fires inside the modal's event loop, records its title and closes it.
  QTimer::singleShot(0, [&opened] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = modal->windowTitle();
      modal->close();
    }
  });
  QTest::mouseDClick(spot, Qt::LeftButton);
  // Lets the single-shot run even when no modal opened, so opened stays empty.
  QApplication::processEvents();
  return opened;
}
}  // namespace

// The operation log names patients: before a login the hot spot says to log in first.
TEST_F(LoginFrmTest, TheHotSpotOpensTheLogOnlyAfterALogin) {
  auto window = start();
  // Before a login, no window opens and only a message is told.
  EXPECT_EQ(DoubleClickHotSpot(*window), "");
  EXPECT_TRUE(prompter.wasTold("请先登录，登录后才能查看操作日志。"));
  QTest::keyClicks(window->passwordBox(), ResultsDatabase::defaultAdminPassword());
  QTest::keyClick(window->passwordBox(), Qt::Key_Return);
  window->confirmLogin();
  ASSERT_EQ(window->runState().loginUser, "TEVO");
  // After the login the hot spot opens the log viewer.
  EXPECT_EQ(DoubleClickHotSpot(*window), "CULog");
}

// With the folder held by another program and "是" to the question, the window says it only
// looks: the acquisition, the analysis and the menus that write stay shut, the report and the
// audit trail (which only read) open, and the exit makes no copy of a database the other
// program writes.
TEST_F(LoginFrmTest, AReadOnlyProgramShowsItAndOpensOnlyTheReport) {
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  InstanceLock holder(folder.paths());
  // Holds the folder as another program would.
  ASSERT_EQ(holder.acquire(), InstanceLock::State::Held);
  prompter.clear();
  // "是" answers the question asked about the held folder.
  prompter.answerQuestions({true});
  auto window = start();
  EXPECT_TRUE(window->windowTitle().endsWith("（只读）"));
  // Finds a push button by its caption and returns null when none has it.
  const auto button = [&](const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return static_cast<QPushButton*>(nullptr);
  };
  QTest::keyClicks(window->passwordBox(), ResultsDatabase::defaultAdminPassword());
  QTest::mouseClick(button("确认"), Qt::LeftButton);
  ASSERT_EQ(window->runState().loginUser, "TEVO");

  ASSERT_TRUE(button("临床检查数据采集") && button("临床检查数据分析") && button("临床检查数据报告"));
  EXPECT_FALSE(button("临床检查数据采集")->isEnabled());
  EXPECT_FALSE(button("临床检查数据分析")->isEnabled());
  for (QAction* menu : window->menuBar()->actions())
    EXPECT_EQ(menu->isEnabled(), menu->text() == "关于" || menu->text() == "审计追踪") << menu->text().toStdString();
  QString opened;
  // Captures and closes the report window opened by the click below.
  QTimer::singleShot(0, [&opened] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = modal->windowTitle();
      modal->close();
    }
  });
  QTest::mouseClick(button("临床检查数据报告"), Qt::LeftButton);
  EXPECT_EQ(opened, "临床检查报告");

  EXPECT_TRUE(window->close());
  // In read-only mode, closing makes no exit copy.
  EXPECT_FALSE(QFile::exists(folder.paths().exitCopy()));
}
