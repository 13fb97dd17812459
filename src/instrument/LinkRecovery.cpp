/*
 * Retries the run's port every kRetryMs, asks the instrument to identify itself and reads the
 * answer kAnswerMs later; a matching serial stops the machine and calls back, and anything else
 * closes the port and goes back to retrying.
 */
#include "instrument/LinkRecovery.h"

#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

LinkRecovery::LinkRecovery(RunState& state, PortControl& port, BackFn back)
    : MachineWithStates(kRetryMs), run_(state), port_(port), back_(std::move(back)) {}

void LinkRecovery::start() {
  state_ = State::Reopen;
  intervalMs_ = kRetryMs;
}

void LinkRecovery::tick() {
  switch (state_) {
    case State::Reopen:
      reopen();
      break;
    case State::CheckIdentity:
      checkIdentity();
      break;
    case State::Stopped:
      break;
  }
}

void LinkRecovery::reopen() {
  if (!port_.open(run_.instrumentPort)) return;  // still gone: look again later
  askAndAwait(port_, Command::Identify, State::CheckIdentity, kAnswerMs);
}

void LinkRecovery::checkIdentity() {
  const QString answer = answer_.lastAnswer();
  // Both serials pass through SerialDigits, so an answer that differs only in other characters or
  // in leading hyphens still counts as the same instrument.
  const bool same = IsIdentification(answer) && SerialDigits(answer) == SerialDigits(run_.instrumentSerial);
  if (same) {
    state_ = State::Stopped;
    if (back_) back_();
    return;
  }
  port_.close();
  state_ = State::Reopen;
  intervalMs_ = kRetryMs;
}

}  // namespace tubalyx
