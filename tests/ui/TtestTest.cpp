// The self-test window driven as a user drives it, against the simulated reader with the
// self-test scenario at a small time scale: start, stop, print, Esc and close events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ClinicalWindowSetup.h"
#include "QtPrinters.h"
#include "app/PrintScales.h"
#include "base/Prompter.h"
#include "ui/PagePrinting.h"
#include "ui/Ttest.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;  // a 10 s cycle takes 200 ms

// If the file cannot be opened, readAll gives no data and the scenario comes back empty.
QString SelfTestScenario() {
  QFile file(QStringLiteral(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/selftest.ini"));
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

class TtestWindow : public ClinicalWindowSetup, public ::testing::Test {
 protected:
  TtestWindow() : ClinicalWindowSetup(SelfTestScenario(), kScale, "RVD-1702-0318") {
    // Port 1 is opened before the window is built, because the window is handed this serial object
    // along with the model text.
    serial.open(1);
    window = std::make_unique<ui::Ttest>(folder.paths(), state, serial, scripted, "1702-0318");
    window->show();
  }
  // Resets the window in the body, before any other member or the ClinicalWindowSetup base it was
  // built from is destroyed.
  ~TtestWindow() override { window.reset(); }

  void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // A QCloseEvent starts out accepted, so false means the window's close handler ignored it.
  bool sendClose() {
    QCloseEvent event;
    QApplication::sendEvent(window.get(), &event);
    return event.isAccepted();
  }
  // Allows each 10 s cycle as shrunk by scaledMs, plus 3 s of slack. At 0.02, three cycles give
  // 600 ms + 3000 ms.
  bool cyclesReach(int cycles) {
    return RunEventsUntil([&] { return window->run().test().cycles() >= cycles; }, scaledMs(cycles * 10000) + 3000);
  }
  // Selecting all first makes the typed digits replace the old value, and Return commits them to
  // the spin box.
  void typeScale(const QString& percent) {
    window->scaleBox()->setFocus();
    window->scaleBox()->selectAll();
    QTest::keyClicks(window->scaleBox(), percent);
    QTest::keyClick(window->scaleBox(), Qt::Key_Return);
  }
  // Maps a 1-based well number onto 8 columns: well 17 gives row 16/8 = 2 and column 16%8 = 0.
  QString gridText(int well) const { return window->wellGrid()->item((well - 1) / 8, (well - 1) % 8)->text(); }

  ScriptedPrompter scripted;
  std::unique_ptr<ui::Ttest> window;
};

}  // namespace

TEST_F(TtestWindow, RunningTestKeepsItsWindowUntilStoppedAndStartsAfreshEachTime) {
  ASSERT_TRUE(sim.started());
  EXPECT_FALSE(window->stopButton()->isEnabled());
  EXPECT_EQ(gridText(17), "(17)");
  EXPECT_EQ(window->scaleBox()->value(), 150);

  click(window->startButton());
  EXPECT_EQ(window->statusBox()->text(), "测试开始……");
  EXPECT_FALSE(window->startButton()->isEnabled());
  EXPECT_FALSE(window->endButton()->isEnabled());
  ASSERT_TRUE(cyclesReach(3));
  // Accepts 36.0 to 37.9 ℃ with exactly one decimal.
  EXPECT_TRUE(QRegularExpression("^3[67]\\.[0-9]℃$").match(window->temperatureBox()->text()).hasMatch())
      << window->temperatureBox()->text().toStdString();
  // Ten seconds per finished cycle, so 3 cycles must read "30s".
  EXPECT_EQ(window->timeBox()->text(), QString::number(window->run().test().cycles() * 10) + "s");
  EXPECT_TRUE(gridText(1).startsWith("001: "));

  // Esc, a close event and 结束自检 leave a running test alone.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(sendClose());
  click(window->endButton());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->run().running());

  click(window->stopButton());
  EXPECT_FALSE(window->run().running());
  EXPECT_EQ(window->statusBox()->text(), "测试停止!");
  EXPECT_TRUE(window->startButton()->isEnabled());
  EXPECT_TRUE(window->endButton()->isEnabled());
  EXPECT_TRUE(state.replyText.isEmpty());
  const int cycles = window->run().test().cycles();
  // The condition is never true, so this waits out two scaled cycles before checking that the
  // count stayed put after the stop.
  RunEventsUntil([] { return false; }, scaledMs(20000));
  EXPECT_EQ(window->run().test().cycles(), cycles);  // nothing polls any more

  // A second test begins with empty cells and counts from 0.
  click(window->startButton());
  EXPECT_EQ(window->run().test().cycles(), 0);
  EXPECT_EQ(gridText(1), "(1)");
  EXPECT_EQ(window->timeBox()->text(), "");
  click(window->stopButton());
  EXPECT_TRUE(scripted.texts().isEmpty());  // no message during a test
}

TEST_F(TtestWindow, ReportPrintsThroughThePrintPathAndTheScaleIsKeptOnClosing) {
  ASSERT_TRUE(sim.started());
  // With the docs directory variable set, the test runs a whole self-test and copies the PDF
  // there; otherwise it stops early after 17 cycles.
  const bool forDocs = qEnvironmentVariableIsSet("TUBALYX_DOCS_DIR");
  click(window->startButton());
  if (forDocs) {
    // The README's picture: a whole test, which stops by itself after 180 cycles.
    ASSERT_TRUE(RunEventsUntil([&] { return !window->run().running(); }, scaledMs(1900000) + 10000));
    EXPECT_EQ(window->run().test().cycles(), 180);
    EXPECT_EQ(window->statusBox()->text(), "测试停止!");
    typeScale("100");  // the whole page on A4
  } else {
    ASSERT_TRUE(cyclesReach(17));
    click(window->stopButton());
  }

  QAction* pdf = nullptr;
  for (QAction* action : window->printButton()->menu()->actions())
    if (action->text() == ui::kPdfAction) pdf = action;
  ASSERT_TRUE(pdf);
  QTemporaryDir out;
  const QString path = out.filePath("selftest.pdf");
  // The scripted prompter answers the save-file question with this path, so triggering the PDF
  // action writes the report there.
  scripted.answerFiles({path});
  pdf->trigger();
  QFile printed(path);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
  if (forDocs) QFile::copy(path, qEnvironmentVariable("TUBALYX_DOCS_DIR") + "/selftest-report.pdf");
  EXPECT_EQ(window->report().model, "1702-0318");
  // cells is 0-based, so index 16 holds well 17 with its "017: " prefix.
  EXPECT_TRUE(window->report().cells[16].startsWith("017: "));

  typeScale("120");  // Return in the box presses no button
  EXPECT_TRUE(window->isVisible());
  click(window->endButton());
  EXPECT_FALSE(window->isVisible());
  PrintScales scales;
  ASSERT_TRUE(scales.read(folder.paths().printScaleFile()));
  // Closing through the end button stored the last typed scale, 120, in the print-scale file.
  EXPECT_EQ(scales.values[3], "120");
}
