#include "instrument/StartHandshake.h"

#include <algorithm>

#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

StartHandshake::StartHandshake(RunState& state, CommandSink& sink, TubeInFn tubeIn)
    : PollingMachine(1000),
      run_(state), sink_(sink), tubeIn_(std::move(tubeIn)) {}

void StartHandshake::tick() {
  if (state_ == 1) {
    run_.replyText.clear();
    ask();
    state_ = 2;
    return;
  }
  if (state_ != 2) return;
  if (tubeIn()) {
    state_ = 0;
    if (tubeIn_) tubeIn_();
    return;
  }
  ask();
}

// A flag "1" in any answer (or piece of one) that came: the flags of a piece are those of the
// whole answer, so a split answer needs no waiting for its end.
bool StartHandshake::tubeIn() {
  bool in = false;
  for (const QString& answer : answer_.answers()) {
    const std::optional<PresenceAnswer> flags = PresenceFlags(answer);
    if (!flags) continue;
    widestAnswer_ = std::max(widestAnswer_, flags->flagCount);
    in = in || std::find(flags->present.begin(), flags->present.end(), true) != flags->present.end();
  }
  return in;
}

void StartHandshake::ask() {
  answer_.asked();
  sink_.send(Command::Presence);
}

}  // namespace tubalyx
