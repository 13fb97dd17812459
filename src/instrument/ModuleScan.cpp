#include "instrument/ModuleScan.h"

#include "instrument/InstrumentReplies.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {
constexpr int kFirstStepMs = 1000;
constexpr int kAnswerWaitMs = 5000;  // the answer may come in pieces within this time
}  // namespace

ModuleScan::ModuleScan(CommandSink& sink, CountedFn counted, DoneFn done)
    : MachineWithStates(kFirstStepMs), sink_(sink), counted_(std::move(counted)), done_(std::move(done)) {}

void ModuleScan::start() {
  state_ = State::Ask;
  intervalMs_ = kFirstStepMs;
}

void ModuleScan::tick() {
  switch (state_) {
    case State::Ask:
      askAndAwait(sink_, Command::Modules, State::Count, kAnswerWaitMs);
      break;
    case State::Count:
      count();
      break;
    case State::Finish:
      state_ = State::Stopped;
      if (done_) done_();
      break;
    case State::Stopped:
      break;
  }
}

void ModuleScan::count() {
  const int modules = CountModules(answer_.text());
  // Without an answer the window would offer no well at all; leave a trace of why.
  if (modules == 0) AppendErrorLine(QStringLiteral("发送3接收失败"));
  if (counted_) counted_(modules);
  state_ = State::Finish;
}

}  // namespace tubalyx
