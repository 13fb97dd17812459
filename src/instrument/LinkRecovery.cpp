#include "instrument/LinkRecovery.h"

#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

LinkRecovery::LinkRecovery(RunState& state, PortControl& port, BackFn back)
    : PollingMachine(kRetryMs),
      run_(state), port_(port), back_(std::move(back)) {}

void LinkRecovery::start() {
  state_ = 1;
  intervalMs_ = kRetryMs;
}

void LinkRecovery::tick() {
  if (state_ == 1) {
    if (!port_.open(run_.instrumentPort)) return;  // still gone: look again later
    run_.replyText.clear();
    port_.send(Command::Identify);
    state_ = 2;
    intervalMs_ = kAnswerMs;
    return;
  }
  if (state_ != 2) return;
  const bool same = IsIdentification(run_.replyText) &&
                    SerialDigits(run_.replyText) == SerialDigits(run_.instrumentSerial);
  if (same) {
    state_ = 0;
    if (back_) back_();
    return;
  }
  port_.close();
  state_ = 1;
  intervalMs_ = kRetryMs;
}

}  // namespace tubalyx
