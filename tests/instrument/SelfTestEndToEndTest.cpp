// The self-test run against tubalyx-sim with the self-test scenario: a drifting and a noisy
// well among 126 steady ones.
#include <gtest/gtest.h>

#include <QFile>

#include "InstrumentTestSupport.h"
#include "SimulatedInstrument.h"
#include "base/TimeScale.h"
#include "instrument/SelfTestRun.h"
#include "instrument/SerialLink.h"

using namespace tubalyx;

namespace {

// Returns the scenario file's text, read as UTF-8.
QString Scenario(const char* name) {
  QFile file(QStringLiteral(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/") + name);
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

}  // namespace

TEST(SelfTestEndToEnd, FlagsTheDriftingAndTheNoisyWell) {
  LogCapture logs;
  // The same scale goes to the program and to the simulator so their clocks agree: a 10 s
  // self-test cycle then lasts about 0.2 s, and 70 cycles about 14 s.
  setTimeScaleForTesting(0.02);
  SimulatedInstrument sim(Scenario("selftest.ini"), 0.02);
  ASSERT_TRUE(sim.started());
  // Opening port 1 reaches the simulator's device through this variable; it is unset after the run
  // so later tests do not inherit it.
  qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
  RunState state;
  SerialLink link(state);
  ASSERT_TRUE(link.open(1));
  SelfTestRun run(state, link);
  bool stopped = false;
  QObject::connect(&run, &SelfTestRun::stopped, [&] { stopped = true; });
  run.start();
  EXPECT_TRUE(RunEventsUntil([&] { return run.test().cycles() >= 70; }, 60000));
  run.stop();
  EXPECT_TRUE(stopped);
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1.0);

  const SelfTest& test = run.test();
  // Wells are numbered from 1; these two are the drifting and the noisy ones of the scenario.
  EXPECT_EQ(test.flaggedWells(), (std::vector<int>{17, 45}));
  EXPECT_NEAR(test.well(1).baseline, 3007, 10);
  EXPECT_TRUE(test.well(17).cell.startsWith("017: "));
  EXPECT_GT(test.well(17).largest, 10);
  EXPECT_EQ(test.temperatureText().right(1), "℃");
}
