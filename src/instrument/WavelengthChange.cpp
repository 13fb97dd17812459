/*
 * Steps through the setting-mode exchange one tick at a time, each command given its own wait
 * before the next state runs. The answer to the wavelength question decides between selecting and
 * giving up, and both ends pass through finish on the following tick.
 */
#include "instrument/WavelengthChange.h"

#include "base/Prompter.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

namespace {
constexpr int kFirstStepMs = 250;
constexpr int kShortestSettingAnswer = 10;
}  // namespace

WavelengthChange::WavelengthChange(CommandSink& sink, Prompter& prompter, UnsupportedFn unsupported,
                                   FinishedFn finished)
    : MachineWithStates(kFirstStepMs),
      sink_(sink),
      prompter_(prompter),
      unsupported_(std::move(unsupported)),
      finished_(std::move(finished)) {}

void WavelengthChange::start() {
  state_ = State::EnterSettingMode;
  intervalMs_ = kFirstStepMs;
}

void WavelengthChange::tick() {
  switch (state_) {
    case State::EnterSettingMode:
      askAndAwait(sink_, Command::SettingMode, State::AskWavelength, 2000);
      break;
    case State::AskWavelength:
      askAndAwait(sink_, Command::AskWavelength, State::SelectWavelength, 3000);
      break;
    case State::SelectWavelength:
      selectWavelength();
      break;
    case State::LeaveSettingMode:
      askAndAwait(sink_, Command::SettingMode, State::Changed, 5000);
      break;
    case State::Changed:
      finish(true);
      break;
    case State::Unchanged:
      finish(false);
      break;
    case State::Stopped:
      break;
  }
}

void WavelengthChange::selectWavelength() {
  if (answer_.lastAnswer().size() >= kShortestSettingAnswer) {
    const char selector = select660_ ? Command::Select660 : Command::Select405;
    askAndAwait(sink_, selector, State::LeaveSettingMode, 3000);
    return;
  }
  // Giving up resets the choice to 405 nm. The setting-mode command is sent once more without
  // waiting, which takes the instrument out of setting mode, and the next tick reports that
  // nothing changed.
  select660_ = false;
  prompter_.information(kWavelengthUnsupportedText);
  sink_.send(Command::SettingMode);
  if (unsupported_) unsupported_();
  state_ = State::Unchanged;
}

void WavelengthChange::finish(bool changed) {
  // The state is Stopped before the callback, and the change message follows it, so the window has
  // switched back before the user is told.
  state_ = State::Stopped;
  if (finished_) finished_(changed);
  if (changed) prompter_.information(kWavelengthChangedText);
}

}  // namespace tubalyx
