// The acquisition session against tubalyx-sim, before a run: what the user is told while the
// instrument is silent, and how it comes back.
#include <gtest/gtest.h>

#include "InstrumentTestSupport.h"
#include "SimulatedInstrument.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "instrument/AcquisitionSession.h"
#include "instrument/SerialLink.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.05;  // 30 s of silence last 1.5 s

// Silent twice for 80 s (longer than the 30 s after which a silence is told, with room for a
// loaded machine that asks less than once a second), answering for a while in between. The
// watch asks once a second, so its 120th question comes well after the first silence.
const QString kTwoSilences = R"(
[instrument]
serial=RVD-1702-0318
[fault.1]
kind=silent
command=2
from=3
duration=80000
[fault.2]
kind=silent
command=2
from=120
duration=80000
)";

}  // namespace

TEST(SessionEndToEnd, SilentInstrumentIsToldOnceAndComesBackByItself) {
  LogCapture logs;
  SimulatedInstrument sim(kTwoSilences, kScale);
  ASSERT_TRUE(sim.started());
  setTimeScaleForTesting(kScale);
  qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
  RunState state;
  state.instrumentPort = 1;
  ScriptedPrompter prompter;
  ManualClock clock(QDateTime(QDate(2017, 5, 12), QTime(8, 5, 3)));
  SerialLink link(state);
  AcquisitionSession session(AcquisitionKind::Product, state, link, prompter, clock);
  const auto told = [&] { return int(prompter.texts().count(kBadTemperatureText)); };
  session.open(false);

  const bool ready = RunEventsUntil([&] { return session.canStart(); }, 5000);
  const bool firstTold = RunEventsUntil([&] { return told() == 1; }, 10000);
  const bool startRefused = !session.canStart();
  const bool back = RunEventsUntil([&] { return session.canStart(); }, 10000);
  const int toldWhileBack = told();
  const bool secondTold = RunEventsUntil([&] { return told() == 2; }, 15000);
  const bool backAgain = RunEventsUntil([&] { return session.canStart(); }, 10000);
  session.close();
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1);

  ASSERT_TRUE(ready);
  ASSERT_TRUE(firstTold);
  EXPECT_TRUE(startRefused);
  EXPECT_TRUE(back) << "the watch went on asking";
  EXPECT_EQ(toldWhileBack, 1) << "one silence, one message";
  EXPECT_TRUE(secondTold);
  EXPECT_TRUE(backAgain);
  EXPECT_EQ(told(), 2);
  EXPECT_EQ(prompter.texts().size(), 2);
  EXPECT_EQ(logs.errorLines(), (QStringList{kSilentInstrumentLine, kSilentInstrumentLine}));
  EXPECT_EQ(session.state(), AcquisitionSession::State::Idle);
}
