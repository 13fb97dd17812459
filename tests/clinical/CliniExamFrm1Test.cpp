/*
 * Drives the clinical test window through its real widgets over a fresh data folder. The fixture
 * stores endotoxin kinetic curves for lot LPS1705, logs a user in, sets the instrument serial and
 * opens the window for 32 wells. The tests fill the tube grid one sample at a time and in batches.
 * They also check that a running acquisition blocks closing and that a run refuses to start
 * without its month folder.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "QtPrinters.h"
#include "StoredCurves.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "base/SiteSettings.h"
#include "clinical/ReagentLots.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"
#include "instrument/SerialLink.h"
#include "log/TextLog.h"
#include "ui/CliniExamFrm1.h"

using namespace tubalyx;

namespace {

class CliniExamFrm1Test : public ::testing::Test {
 protected:
  // Curves, login user and serial are set before the window is constructed, so its lot list and
  // instrument column come from them.
  CliniExamFrm1Test() : database(folder.paths()), serial(state) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    folder.paths().createFolders();
    database.start();
    StoreKineticCurves(database.db(), kEndotoxinItem, "LPS1705", "3", "-0.3", "0.01");
    state.loginUser = "王";
    state.instrumentSerial = "RVD-32-0017";
    window = std::make_unique<ui::TCliniExamFrm1>(database.db(), folder.paths(), state, settings, prompter, serial);
    window->activate();
    window->setWellCount(32);
  }

  // Looks a widget up by its object name and throws with that name, so a renamed widget fails the
  // test plainly instead of through a null pointer.
  template <typename T>
  T* field(const char* name) {
    T* widget = window->findChild<T*>(QString::fromUtf8(name));
    if (!widget) throw std::runtime_error(name);
    return widget;
  }
  // Takes a 1-based tube number, where tube 1 is grid row 0, and returns an empty string for a
  // cell never set.
  QString gridText(int row, int column) const {
    const QTableWidgetItem* item = window->tubeGrid()->item(row - 1, column);
    return item ? item->text() : QString();
  }

  TempDataFolder folder;
  ResultsDatabase database;
  RunState state;
  SiteSettings settings;
  ScriptedPrompter prompter;
  SerialLink serial;
  std::unique_ptr<ui::TCliniExamFrm1> window;
};

TEST_F(CliniExamFrm1Test, FillingFromTheControls) {
  EXPECT_EQ(window->form().lipoLots(), QStringList{"LPS1705"});
  window->chooseItem(kEndotoxinItem);
  EXPECT_EQ(field<QLineEdit>("试剂批号")->text(), "LPS1705");
  EXPECT_EQ(field<QLineEdit>("有效期")->text(), "2019-04");
  field<QComboBox>("姓名")->setCurrentText("张三");
  field<QLineEdit>("稀释倍数")->setText("10.0");
  // One fill writes tubes 1 and 2, advances 管号 to 3, turns the dilution "10.0" into "10" and shows
  // the serial without its leading prefix.
  ASSERT_TRUE(window->fillSingle());
  EXPECT_EQ(gridText(1, TubeColumn::Name), "张三");
  EXPECT_EQ(gridText(2, TubeColumn::Name), "张三");
  EXPECT_EQ(gridText(1, TubeColumn::Dilution), "10");
  EXPECT_EQ(gridText(1, TubeColumn::Instrument), "32-0017");
  EXPECT_EQ(field<QSpinBox>("管号")->value(), 3);

  // Filling from tube 1 again repeats the same particulars, so it is refused and tube 3 stays
  // empty.
  field<QSpinBox>("管号")->setValue(1);
  EXPECT_FALSE(window->fillSingle());
  EXPECT_TRUE(prompter.wasTold("请不要重复标本信息！"));
  EXPECT_EQ(gridText(3, TubeColumn::Name), "");
}

TEST_F(CliniExamFrm1Test, BatchFillingFromTheControls) {
  window->chooseItem(kEndotoxinItem);
  field<QSpinBox>("管号")->setValue(1);
  field<QLineEdit>("批量前缀")->setText("P");
  field<QSpinBox>("批量起始")->setValue(1);
  field<QSpinBox>("批量结束")->setValue(16);
  // Codes P1 to P16 take two tubes each, 32 in all, so tubes 31 and 32 hold P16, 管号 moves to 33
  // and the prefix is kept in the settings.
  ASSERT_TRUE(window->fillBatch());
  EXPECT_EQ(gridText(31, TubeColumn::Name), "P16");
  EXPECT_EQ(gridText(32, TubeColumn::Name), "P16");
  EXPECT_EQ(field<QSpinBox>("管号")->value(), 33);
  EXPECT_EQ(settings.lastBatchCode(), "P");

  // refillAll asks first, and the yes clears the grid.
  prompter.answerQuestions({true});
  window->refillAll();
  EXPECT_EQ(gridText(31, TubeColumn::Name), "");
}

TEST_F(CliniExamFrm1Test, ClosingIsRefusedWhileARunGoesOn) {
  window->chooseItem(kEndotoxinItem);
  // While running, stop is enabled and close is refused. stopRun asks, and after the yes both
  // buttons are disabled and close succeeds.
  window->startRun();
  EXPECT_TRUE(window->stopButton()->isEnabled());
  EXPECT_FALSE(window->close());
  prompter.answerQuestions({true});
  window->stopRun();
  EXPECT_FALSE(window->stopButton()->isEnabled());
  EXPECT_FALSE(window->startButton()->isEnabled());
  EXPECT_TRUE(window->close());
}

}  // namespace

namespace {

TEST_F(CliniExamFrm1Test, StartRefusedWithoutItsMonthFolder) {
  // Removing today's yyyyMM folder makes startRun refuse with the data-folder message and leaves
  // no run going.
  QDir(folder.paths().clinicalDataFolder() + "/" + QDate::currentDate().toString("yyyyMM")).removeRecursively();
  window->startRun();
  EXPECT_TRUE(prompter.wasTold(
      "软件无法运行，本软件需要保存试验数据，请用电脑系统的管理员登陆或将本软件安装至有读写数据权限的非系统分区！"));
  EXPECT_FALSE(window->stopButton()->isEnabled());
  EXPECT_FALSE(window->run().running());
}

}  // namespace
