#include "instrument/TemperatureWatch.h"

#include "base/Clock.h"
#include "base/Prompter.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {
constexpr int kStepMs = 500;
constexpr int kShortestAnswer = 13;
}  // namespace

TemperatureWatch::TemperatureWatch(CommandSink& sink, Prompter& prompter, const Clock& clock, ShowFn show)
    : MachineWithStates(kStepMs),
      sink_(sink), prompter_(prompter), clock_(clock), show_(std::move(show)) {}

void TemperatureWatch::start() {
  state_ = State::Ask;
  quietMs_ = 0;
  silenceTold_ = false;
}

void TemperatureWatch::tick() {
  switch (state_) {
    case State::Ask:
      ask();
      break;
    case State::Look:
      look();
      break;
    case State::Stopped:
      break;
  }
}

void TemperatureWatch::ask() {
  answer_.asked();
  sink_.send(Command::Temperature);
  state_ = State::Look;
}

void TemperatureWatch::look() {
  const QString answer = answer_.text();
  const bool heard = answer_.heardSinceLastLook();
  // Nothing came yet (a slow line, a busy computer): no wrong temperature, only a late one.
  if (answer.isEmpty()) {
    noteSilence();
    state_ = State::Ask;
    return;
  }
  quietMs_ = 0;
  silenceTold_ = false;
  const bool valid = !TemperatureDigits(answer).isEmpty();
  // The first piece of an answer the line split: looked at again before it is judged.
  if (!valid && heard && answer.size() < kShortestAnswer && !answer.endsWith(u'*')) return;
  // The clock is always written on a 24-hour clock here, so it never carries a day-half word.
  const Shown shown{TemperatureText(answer), clock_.now().time().toString("HH:mm:ss")};
  if (show_) show_(shown, valid);
  if (valid) {
    state_ = State::Ask;
    return;
  }
  state_ = State::Stopped;
  prompter_.warning(kBadTemperatureText);
}

// Each unanswered question stands for one ask-and-look round. The silence is told once; the
// watch keeps asking, so the instrument coming back is shown on its first answer.
void TemperatureWatch::noteSilence() {
  quietMs_ += 2 * kStepMs;
  if (silenceTold_ || quietMs_ < kSilenceToldMs) return;
  silenceTold_ = true;
  AppendErrorLine(kSilentInstrumentLine);
  if (show_) show_(Shown{QString(), clock_.now().time().toString("HH:mm:ss")}, false);
  prompter_.warning(kBadTemperatureText);
}

}  // namespace tubalyx
