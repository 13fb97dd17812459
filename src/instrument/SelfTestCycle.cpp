/*
 * Runs one self-test cycle as a state machine: the first tick asks the temperature, a later tick
 * asks again or moves on to the readings, and the tick after the readings wait stops the machine
 * and hands both answer texts to the callback unjudged.
 */
#include "instrument/SelfTestCycle.h"

#include "instrument/InstrumentReplies.h"

namespace tubalyx {

namespace {
constexpr int kFirstStepMs = 10;
constexpr int kTemperatureWaitMs = 800;
constexpr int kReadingsWaitMs = 5000;
constexpr int kShortestTemperatureAnswer = 12;
}  // namespace

SelfTestCycle::SelfTestCycle(CommandSink& sink, AnswersFn answers)
    : MachineWithStates(kFirstStepMs), sink_(sink), answers_(std::move(answers)) {}

// Start puts the interval back to the 10 ms first step, whatever interval the previous cycle left,
// so the temperature question goes out almost at once.
void SelfTestCycle::start() {
  state_ = State::AskTemperature;
  intervalMs_ = kFirstStepMs;
}

void SelfTestCycle::tick() {
  switch (state_) {
    case State::AskTemperature:
      askAndAwait(sink_, Command::Temperature, State::AwaitTemperature, kTemperatureWaitMs);
      break;
    case State::AwaitTemperature:
      takeTemperature();
      break;
    case State::AwaitReadings:
      takeReadings();
      break;
    case State::Stopped:
      break;
  }
}

void SelfTestCycle::takeTemperature() {
  temperatureAnswer_ = answer_.lastAnswer();
  if (temperatureAnswer_.size() < kShortestTemperatureAnswer) {
    state_ = State::AskTemperature;  // "2" goes again on the next tick
    return;
  }
  askAndAwait(sink_, Command::Readings, State::AwaitReadings, kReadingsWaitMs);
}

void SelfTestCycle::takeReadings() {
  // The machine is stopped before the callback runs, so a cycle started from within the callback
  // keeps its new state.
  state_ = State::Stopped;
  if (answers_) answers_(temperatureAnswer_, answer_.lastAnswer());
}

}  // namespace tubalyx
