#include "instrument/WavelengthChange.h"

#include "base/Prompter.h"
#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

namespace {
constexpr int kShortestSettingAnswer = 10;
}

WavelengthChange::WavelengthChange(RunState& state, CommandSink& sink, Prompter& prompter,
                                   UnsupportedFn unsupported, FinishedFn finished)
    : PollingMachine(250),
      run_(state),
      sink_(sink),
      prompter_(prompter),
      unsupported_(std::move(unsupported)),
      finished_(std::move(finished)) {}

void WavelengthChange::start() {
  state_ = 1;
  intervalMs_ = 250;
}

void WavelengthChange::tick() {
  switch (state_) {
    case 1:
      step(Command::SettingMode, 2, 2000);
      break;
    case 2:
      step(Command::AskWavelength, 3, 3000);
      break;
    case 3:
      selectWavelength();
      break;
    case 4:
      step(Command::SettingMode, 5, 5000);
      break;
    case 5:
      finish(true);
      break;
    case 6:
      finish(false);
      break;
    default:
      break;
  }
}

void WavelengthChange::step(char command, int nextState, int waitMs) {
  sink_.send(command);
  state_ = nextState;
  intervalMs_ = waitMs;
}

void WavelengthChange::selectWavelength() {
  if (run_.replyText.size() >= kShortestSettingAnswer) {
    step(select660_ ? Command::Select660 : Command::Select405, 4, 3000);
    return;
  }
  select660_ = false;
  prompter_.information(kWavelengthUnsupportedText);
  sink_.send(Command::SettingMode);
  if (unsupported_) unsupported_();
  state_ = 6;
}

void WavelengthChange::finish(bool changed) {
  state_ = 0;
  if (finished_) finished_(changed);
  if (changed) prompter_.information(kWavelengthChangedText);
}

}  // namespace tubalyx
