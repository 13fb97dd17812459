#include "instrument/StartHandshake.h"

#include <algorithm>

#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

namespace {
constexpr int kAskEveryMs = 1000;
}

StartHandshake::StartHandshake(CommandSink& sink, TubeInFn tubeIn)
    : MachineWithStates(kAskEveryMs), sink_(sink), tubeIn_(std::move(tubeIn)) {}

void StartHandshake::tick() {
  switch (state_) {
    case State::FirstAsk:
      ask();
      state_ = State::LookForTube;
      break;
    case State::LookForTube:
      lookForTube();
      break;
    case State::Stopped:
      break;
  }
}

void StartHandshake::lookForTube() {
  if (!tubeIn()) {
    ask();
    return;
  }
  state_ = State::Stopped;
  if (tubeIn_) tubeIn_();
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
