#include "instrument/TemperatureWatch.h"

#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

TemperatureWatch::TemperatureWatch(RunState& state, CommandSink& sink, Prompter& prompter, const Clock& clock,
                                   ShowFn show)
    : PollingMachine(500),
      run_(state), sink_(sink), prompter_(prompter), clock_(clock), show_(std::move(show)) {}

void TemperatureWatch::start() { state_ = 1; }

void TemperatureWatch::tick() {
  if (state_ == 1) {
    run_.replyText.clear();
    sink_.send(Command::Temperature);
    state_ = 2;
    return;
  }
  if (state_ != 2) return;
  // Nothing came yet (a slow line, a busy computer): no wrong temperature, only a late one.
  if (run_.replyText.isEmpty()) {
    state_ = 1;
    return;
  }
  // The clock is always written on a 24-hour clock here, so it never carries a day-half word.
  const Shown shown{TemperatureText(run_.replyText), clock_.now().time().toString("HH:mm:ss")};
  const bool valid = !TemperatureDigits(run_.replyText).isEmpty();
  if (show_) show_(shown, valid);
  if (valid) {
    state_ = 1;
    return;
  }
  state_ = 0;
  prompter_.warning(kBadTemperatureText);
}

}  // namespace tubalyx
