// The machines that read one answer at a time, against tubalyx-sim cutting that answer into
// pieces far enough apart for the link to hand each over as a chunk of its own: the machine
// reads the answer whole, as if it had come in one piece.
#include <gtest/gtest.h>

#include <memory>

#include "InstrumentTestSupport.h"
#include "SimulatedInstrument.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "instrument/LinkRecovery.h"
#include "instrument/MachineTimer.h"
#include "instrument/SelfTestCycle.h"
#include "instrument/SerialLink.h"
#include "instrument/WavelengthChange.h"

using namespace tubalyx;

namespace {

// Slow enough that a loaded machine still hands every piece over on its own (the link waits
// 25 ms for more bytes, the pieces come 100 ms or more apart) and every piece comes before
// the machine looks.
constexpr double kScale = 0.25;
constexpr int kTimeoutMs = 8000;

const QString kInstrument = QStringLiteral(R"(
[instrument]
serial=RVD-1702-0318
[well.1]
baseline=3200
[well.128]
baseline=3900
)");

struct SplitCase {
  const char* what;
  const char* fault;  // the [fault.1] section that cuts the answer
};

class SplitAnswerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { setTimeScaleForTesting(kScale); }
  void TearDown() override {
    setTimeScaleForTesting(1.0);
    qunsetenv("TUBALYX_COM1");
  }

  // A fresh instrument on COM1 whose answers the fault cuts.
  bool startInstrument(const char* fault) {
    link.close();
    chunks = 0;
    sim = std::make_unique<SimulatedInstrument>(kInstrument + "[fault.1]\n" + fault + "\n", kScale);
    qputenv("TUBALYX_COM1", sim->device().toLocal8Bit());
    return sim->started();
  }

  // Drives the machine as a window does, every chunk going to it, until done() holds.
  bool drive(PollingMachine& machine, const std::function<bool()>& done) {
    MachineTimer steps;
    QObject::connect(&link, &SerialLink::chunkReceived, &steps, &MachineTimer::receive);
    QObject::connect(&link, &SerialLink::chunkReceived, &steps, [this] { ++chunks; });
    steps.run(machine);
    return RunEventsUntil(done, kTimeoutMs);
  }

  LogCapture logs;
  RunState state;
  ScriptedPrompter prompter;
  SerialLink link{state};
  std::unique_ptr<SimulatedInstrument> sim;
  int chunks = 0;  // chunks the link handed over while the machine ran
};

}  // namespace

TEST_F(SplitAnswerEndToEnd, SelfTestCycleReadsTheTemperatureAndTheReadingsWhole) {
  const SplitCase cases[] = {
      {"temperature in two pieces, every time", "kind=split\ncommand=2\ncount=0\ngap=400"},
      {"readings in three pieces", "kind=split\ncommand=4\npieces=3\ngap=1500"},
      {"readings cut after a segment", "kind=split\ncommand=4\natSegment=1\ngap=1500"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(startInstrument(c.fault));
    ASSERT_TRUE(link.open(1));
    QStringList handed;
    SelfTestCycle cycle(link, [&](const QString& t, const QString& r) { handed = {t, r}; });
    ASSERT_TRUE(drive(cycle, [&] { return !handed.isEmpty(); }));

    EXPECT_GT(chunks, 2) << "the answer came in one chunk: nothing was put together";
    EXPECT_EQ(handed.value(0), "$TEMP01:370C#*");
    const std::optional<ReadingsAnswer> readings = ParseReadings(handed.value(1));
    ASSERT_TRUE(readings.has_value()) << handed.value(1).toStdString();
    ASSERT_EQ(sim->sent().readings.size(), 1);
    EXPECT_EQ(readings->readings, sim->sent().readings.first());
  }
}

TEST_F(SplitAnswerEndToEnd, WavelengthChangeReadsTheSettingAnswerWhole) {
  const SplitCase cases[] = {
      {"two pieces", "kind=split\ncommand=f\ngap=1000"},
      {"four pieces", "kind=split\ncommand=f\npieces=4\ngap=600"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(startInstrument(c.fault));
    ASSERT_TRUE(link.open(1));
    bool unsupported = false;
    std::optional<bool> finished;
    WavelengthChange change(link, prompter, [&] { unsupported = true; }, [&](bool changed) { finished = changed; });
    change.choose(660);
    // Past the setting answer: the wavelength is being selected, or the change was given up.
    ASSERT_TRUE(drive(change, [&] {
      return change.state() == WavelengthChange::State::LeaveSettingMode || unsupported || finished;
    }));

    EXPECT_GT(chunks, 1) << "the answer came in one chunk: nothing was put together";
    EXPECT_FALSE(unsupported) << "the tail of the answer was taken for the whole";
    EXPECT_TRUE(prompter.texts().isEmpty());
  }
}

TEST_F(SplitAnswerEndToEnd, LinkRecoveryKnowsTheInstrumentByItsIdentificationInPieces) {
  const SplitCase cases[] = {
      {"two pieces", "kind=split\ncommand=n\ncount=0\ngap=400"},
      {"three pieces", "kind=split\ncommand=n\ncount=0\npieces=3\ngap=300"},
  };
  state.instrumentPort = 1;
  state.instrumentSerial = "RVD-1702-0318";
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(startInstrument(c.fault));
    bool back = false;
    LinkRecovery recovery(state, link, [&] { back = true; });
    // Every identification comes in pieces: read piece by piece, the instrument never came back.
    EXPECT_TRUE(drive(recovery, [&] { return back; }));

    EXPECT_GT(chunks, 1) << "the answer came in one chunk: nothing was put together";
    EXPECT_TRUE(link.isOpen());
  }
}
