// The clinical acquisition window driven as a user drives it: key clicks, mouse clicks on its
// buttons and tabs, close events, against the simulated reader at a small time scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "ScreenFit.h"
#include "StoredCurves.h"
#include "ClinicalWindowSetup.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/ReagentLots.h"
#include "ui/CliniExamFrm1.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;  // a 10 s tick takes 200 ms

QString Scenario(const QString& faults = {}) {
  return "[instrument]\nserial=RVD-32-0017\nmodules=4\nclock=readings\n[temperature]\npoints=0:37.0\n"
         "[well.1]\nbaseline=3000\n[well.2]\nbaseline=3000\n" +
         faults;
}

class CliniExamFrm1Test : public ClinicalWindowSetup, public ::testing::Test {
 protected:
  explicit CliniExamFrm1Test(const QString& faults = {})
      : ClinicalWindowSetup(Scenario(faults), kScale, "RVD-32-0017") {
    StoreKineticCurves(database.db(), kEndotoxinItem, "LPS1705", "3", "-0.3", "0.01");
    window = std::make_unique<ui::TCliniExamFrm1>(database.db(), folder.paths(), state, settings, prompter, serial);
    window->show();
  }
  ~CliniExamFrm1Test() override { window.reset(); }

  template <typename T>
  T* field(const char* name) {
    T* widget = window->findChild<T*>(QString::fromUtf8(name));
    if (!widget) throw std::runtime_error(name);
    return widget;
  }
  QPushButton* button(const char* caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
      if (b->text() == QString::fromUtf8(caption)) return b;
    throw std::runtime_error(caption);
  }
  QString gridText(int row, int column) const {
    const QTableWidgetItem* item = window->tubeGrid()->item(row - 1, column);
    return item ? item->text() : QString();
  }
  QTabBar* tabBar() { return window->findChild<QTabWidget*>()->tabBar(); }
  int currentTab() { return window->findChild<QTabWidget*>()->currentIndex(); }
  void clickTab(int index) { QTest::mouseClick(tabBar(), Qt::LeftButton, {}, tabBar()->tabRect(index).center()); }
  bool waitFor(const std::function<bool()>& done, int instrumentMs) {
    return RunEventsUntil(done, scaledMs(instrumentMs) + 2000);
  }
  // Waits for a valid temperature, fills two single tubes and clicks "开  始".
  void startRun() {
    ASSERT_TRUE(waitFor([&] { return window->startButton()->isEnabled(); }, 30000));
    QTest::keyClick(field<QComboBox>("检测项目"), Qt::Key_Down);  // the first item: 脂多糖
    field<QComboBox>("姓名")->setCurrentText("甲");
    QTest::mouseClick(button("单样品填表"), Qt::LeftButton);
    ASSERT_EQ(gridText(1, TubeColumn::Name), "甲");
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return window->session().state() == AcquisitionSession::State::Running; }, 10000));
  }
  bool sendClose() {
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    return event.isAccepted();
  }

  std::unique_ptr<ui::TCliniExamFrm1> window;
};

TEST_F(CliniExamFrm1Test, FillCommandsWaitForAValidTemperatureAndEnterStartsNothing) {
  // Before the first temperature the fill buttons and their context-menu entries are off.
  ASSERT_TRUE(sim.started());
  QStringList offeredBefore;
  QTimer::singleShot(0, [&] {
    if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : menu->actions())
        if (a->isEnabled()) offeredBefore << a->text();
      menu->close();
    }
  });
  emit window->tubeGrid()->customContextMenuRequested(QPoint(5, 5));
  EXPECT_FALSE(offeredBefore.contains("单样品填表"));
  EXPECT_FALSE(offeredBefore.contains("批量填表"));
  EXPECT_FALSE(button("单样品填表")->isEnabled());

  ASSERT_TRUE(waitFor([&] { return window->startButton()->isEnabled(); }, 30000));
  EXPECT_EQ(window->form().wellCount(), 32);
  EXPECT_EQ(field<QLineEdit>("仪器温度")->text(), "37.0");

  // A last sample number typed for the batch survives choosing the item.
  field<QSpinBox>("批量结束")->setValue(7);
  QTest::keyClick(field<QComboBox>("检测项目"), Qt::Key_Down);
  EXPECT_EQ(field<QLineEdit>("试剂批号")->text(), "LPS1705");
  EXPECT_EQ(field<QSpinBox>("批量结束")->value(), 7);

  // Enter in a field is no click on "开  始".
  field<QComboBox>("姓名")->setCurrentText("甲");
  QTest::keyClick(field<QComboBox>("姓名")->lineEdit(), Qt::Key_Return);
  QTest::keyClick(field<QLineEdit>("稀释倍数"), Qt::Key_Enter);
  EXPECT_EQ(window->session().state(), AcquisitionSession::State::WaitingForTemperature);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(logTexts().contains("点击采集！"));
}

// A factor outside 0.2–2 in force (here the endotoxin factor 9.05 for 1.05): "开  始" names it
// and no run starts, so no sample is judged or stored with it.
TEST_F(CliniExamFrm1Test, ARefusedFactorStartsNoRun) {
  settings.lines[2] = "9.05";
  ASSERT_TRUE(waitFor([&] { return window->startButton()->isEnabled(); }, 30000));
  QTest::keyClick(field<QComboBox>("检测项目"), Qt::Key_Down);
  field<QComboBox>("姓名")->setCurrentText("甲");
  QTest::mouseClick(button("单样品填表"), Qt::LeftButton);
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  ASSERT_EQ(prompter.asked.size(), 1);
  EXPECT_TRUE(prompter.asked[0].contains(QDir::toNativeSeparators(folder.paths().settingsFile()) + " 第3行：9.05"))
      << prompter.asked[0].toStdString();
  RunEventsUntil([] { return false; }, 500);
  EXPECT_NE(window->session().state(), AcquisitionSession::State::Running);
  EXPECT_TRUE(NarrowText::readLines(folder.paths().errorLog()).join("").contains("第3行：9.05"));
}

TEST_F(CliniExamFrm1Test, EscTitleBarAndReturnFollowTheCloseRules) {
  ASSERT_TRUE(sim.started());
  // "返   回" answered No: the first sheet comes back, the window stays.
  ASSERT_TRUE(waitFor([&] { return window->startButton()->isEnabled(); }, 30000));
  clickTab(2);
  EXPECT_EQ(prompter.asked, QStringList{"是否返回？"});
  EXPECT_EQ(currentTab(), 0);
  EXPECT_TRUE(window->isVisible());

  startRun();
  // During the run neither Esc, nor a close event, nor "返   回" ends it.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(sendClose());
  clickTab(2);
  EXPECT_EQ(currentTab(), 0);
  EXPECT_EQ(prompter.asked.count("是否返回？"), 1);  // not even asked
  EXPECT_TRUE(window->session().running());
  EXPECT_FALSE(logTexts().contains("退出临床数据采集！"));

  // "停  止" answered Yes: the final pass runs; then Esc closes through the same rules.
  prompter.answers = {true};
  QTest::mouseClick(window->stopButton(), Qt::LeftButton);
  EXPECT_EQ(window->session().state(), AcquisitionSession::State::Ended);
  EXPECT_FALSE(window->stopButton()->isEnabled());
  EXPECT_FALSE(window->startButton()->isEnabled());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  const QStringList logged = logTexts();
  EXPECT_TRUE(logged.contains("点击采集停止！"));
  EXPECT_EQ(logged.last(), "退出临床数据采集！");
  EXPECT_FALSE(serial.isOpen());
}

// The window fits the small screen on every sheet, before and during a run (the curve sheet
// with its elapsed time once made it grow), and before the module scan no well is shown as
// present.
TEST_F(CliniExamFrm1Test, FitsTheScreenOnEverySheetAndAbsentWellsAreGrey) {
  QTableWidget* wells = nullptr;
  for (QTableWidget* table : window->findChildren<QTableWidget*>())
    if (table != window->tubeGrid()) wells = table;
  ASSERT_TRUE(wells);
  EXPECT_EQ(wells->item(1, 1)->background().color(), QColor(212, 208, 200));  // well count 0: none present
  clickTab(1);
  EXPECT_TRUE(FitsSmallScreen(*window));
  clickTab(0);
  startRun();
  for (int sheet : {0, 1, 0}) {
    clickTab(sheet);
    QApplication::processEvents();
    EXPECT_TRUE(FitsSmallScreen(*window)) << "sheet " << sheet;
  }
}

// A result with its missing-readings note is shown whole in the tube table, and the window
// still fits the screen.
TEST_F(CliniExamFrm1Test, ResultsWithTheirNoteAreShownWhole) {
  startRun();
  const QString noted = "0.0532 EU/mL (读数有缺失)";
  window->table().setCell(1, TubeColumn::Result, noted);
  ASSERT_TRUE(waitFor([&] { return gridText(1, TubeColumn::Result) == noted; }, 20000));
  QTableWidget* grid = window->tubeGrid();
  EXPECT_GT(grid->columnWidth(TubeColumn::Result), grid->fontMetrics().horizontalAdvance(noted));
  EXPECT_TRUE(FitsSmallScreen(*window));
}

// 编辑标本信息 loads the row's operator into the 检验员 box with the rest of its sample.
TEST_F(CliniExamFrm1Test, EditingARowLoadsItsOperator) {
  ASSERT_TRUE(waitFor([&] { return window->startButton()->isEnabled(); }, 30000));
  QTest::keyClick(field<QComboBox>("检测项目"), Qt::Key_Down);
  field<QComboBox>("检验员")->setCurrentText("李工");
  field<QComboBox>("姓名")->setCurrentText("甲");
  QTest::mouseClick(button("单样品填表"), Qt::LeftButton);
  ASSERT_EQ(gridText(1, TubeColumn::Operator), "李工");
  field<QComboBox>("检验员")->setCurrentText("王工");
  prompter.answers = {true};
  QTimer::singleShot(0, [] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    for (int i = 0; i < 4; ++i) QTest::keyClick(menu, Qt::Key_Down);  // the fourth entry: 编辑标本信息
    QTest::keyClick(menu, Qt::Key_Return);
  });
  const QRect row1 = window->tubeGrid()->visualItemRect(window->tubeGrid()->item(0, TubeColumn::Name));
  emit window->tubeGrid()->customContextMenuRequested(row1.center());
  EXPECT_TRUE(prompter.asked.contains("是否编辑第1行？") || prompter.asked.contains("是否编辑第1、2行？"));
  EXPECT_EQ(field<QComboBox>("检验员")->currentText(), "李工");
  EXPECT_EQ(field<QComboBox>("姓名")->currentText(), "甲");
}

class LinkLostTest : public CliniExamFrm1Test {
 protected:
  // The fourth readings question pulls the cable; the reader is back 30 s later.
  LinkLostTest() : CliniExamFrm1Test("[fault.1]\nkind=vanish\ncommand=4\nfrom=4\nreturn=30000\n") {}
};

// The lost-link box stays open for two minutes of instrument time: the run goes on ticking
// behind it, the samples say they wait, the same reader is found again and the lost slots keep
// their place in time.
TEST_F(LinkLostTest, RunResumesBehindABoxLeftOpen) {
  ASSERT_TRUE(sim.started());
  startRun();
  prompter.openForMs = 120000;
  int cyclesWhenOpened = -1;
  bool waitingShown = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] { waitingShown |= gridText(1, TubeColumn::Result) == kWaitingText; });
  look.start(20);
  prompter.closed = [&](const QString& text) {
    if (text != kLinkLostText) return;
    cyclesWhenOpened = window->run().cycleCount();
    prompter.openForMs = 0;
  };
  ASSERT_TRUE(waitFor([&] { return cyclesWhenOpened >= 0; }, 200000));
  EXPECT_TRUE(waitingShown);
  EXPECT_TRUE(prompter.asked.contains(kLinkLostText));
  EXPECT_TRUE(prompter.asked.contains(kLinkBackText));
  EXPECT_TRUE(window->session().linkUp());
  EXPECT_GE(window->session().lostSlots(), 3);
  // Two minutes passed behind the box: twelve slots, measured or lost, none missing.
  EXPECT_GE(cyclesWhenOpened, 3 + 11);
  const int before = window->run().readingCount(1);
  ASSERT_TRUE(waitFor([&] { return window->run().readingCount(1) >= before + 2; }, 40000));
  EXPECT_EQ(window->run().readingCount(1), window->run().cycleCount());
  EXPECT_FALSE(window->run().well(1).gaps().empty());
  const QStringList errors = NarrowText::readLines(folder.paths().errorLog());
  EXPECT_EQ(errors.filter("断开").size(), 1);
  EXPECT_EQ(errors.filter("连接恢复").size(), 1);
}

class LinkLostBeforeRunTest : public CliniExamFrm1Test {
 protected:
  LinkLostBeforeRunTest() : CliniExamFrm1Test("[fault.1]\nkind=vanish\ncommand=2\nfrom=6\n") {}
};

// A link lost before the run takes the temperature off the screen and "开  始" with it.
TEST_F(LinkLostBeforeRunTest, NoStaleTemperatureAndNoStart) {
  ASSERT_TRUE(sim.started());
  ASSERT_TRUE(waitFor([&] { return window->startButton()->isEnabled(); }, 30000));
  ASSERT_TRUE(waitFor([&] { return !window->session().linkUp(); }, 30000));
  EXPECT_EQ(field<QLineEdit>("仪器温度")->text(), "");
  EXPECT_FALSE(window->startButton()->isEnabled());
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  EXPECT_EQ(window->session().state(), AcquisitionSession::State::WaitingForTemperature);
  EXPECT_TRUE(sendClose());
}

}  // namespace
