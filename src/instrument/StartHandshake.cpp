#include "instrument/StartHandshake.h"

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
    sink_.send(Command::Presence);
    state_ = 2;
    return;
  }
  if (state_ != 2) return;
  if (run_.replyText.contains(u'1')) {
    state_ = 0;
    if (tubeIn_) tubeIn_();
    return;
  }
  sink_.send(Command::Presence);
}

}  // namespace tubalyx
