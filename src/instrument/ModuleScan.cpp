#include "instrument/ModuleScan.h"

#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"
#include "log/TextLog.h"

namespace tubalyx {

ModuleScan::ModuleScan(RunState& state, CommandSink& sink, CountedFn counted, DoneFn done)
    : PollingMachine(1000),
      run_(state), sink_(sink), counted_(std::move(counted)), done_(std::move(done)) {}

void ModuleScan::start() {
  state_ = 1;
  intervalMs_ = 1000;
}

void ModuleScan::tick() {
  switch (state_) {
    case 1:
      run_.replyText.clear();
      answer_.asked();
      sink_.send(Command::Modules);
      intervalMs_ = 5000;
      state_ = 2;
      break;
    case 2: {
      const int modules = CountModules(answer_.text());
      // Without an answer the window would offer no well at all; leave a trace of why.
      if (modules == 0) AppendErrorLine(QStringLiteral("发送3接收失败"));
      if (counted_) counted_(modules);
      state_ = 3;
      break;
    }
    case 3:
      state_ = 0;
      if (done_) done_();
      break;
    default:
      break;
  }
}

}  // namespace tubalyx
