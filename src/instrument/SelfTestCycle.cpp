#include "instrument/SelfTestCycle.h"

#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

namespace {
constexpr int kShortestTemperatureAnswer = 12;
}

SelfTestCycle::SelfTestCycle(RunState& state, CommandSink& sink, AnswersFn answers)
    : PollingMachine(10),
      run_(state), sink_(sink), answers_(std::move(answers)) {}

void SelfTestCycle::start() {
  state_ = 1;
  intervalMs_ = 10;
}

void SelfTestCycle::tick() {
  switch (state_) {
    case 1:
      sink_.send(Command::Temperature);
      intervalMs_ = 800;
      state_ = 2;
      break;
    case 2:
      temperatureAnswer_ = run_.replyText;
      if (temperatureAnswer_.size() < kShortestTemperatureAnswer) {
        state_ = 1;  // "2" goes again on the next tick
        break;
      }
      sink_.send(Command::Readings);
      intervalMs_ = 5000;
      state_ = 3;
      break;
    case 3:
      state_ = 0;
      if (answers_) answers_(temperatureAnswer_, run_.replyText);
      break;
    default:
      break;
  }
}

}  // namespace tubalyx
