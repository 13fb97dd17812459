#include "instrument/InstrumentSearch.h"

#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"

namespace tubalyx {

namespace {
constexpr int kLastPort = 4;
constexpr int kFinalCheck = 3 * kLastPort + 1;  // 13
}  // namespace

InstrumentSearch::InstrumentSearch(RunState& state, PortControl& port, Prompter& prompter, QObject* parent)
    : QObject(parent), run_(state), port_(port), prompter_(prompter) {
  connect(&timer_, &QTimer::timeout, this, &InstrumentSearch::step);
}

void InstrumentSearch::start() {
  state_ = 1;
  timer_.start(scaledMs(kStepMs));
}

// States come in threes per port: 1/4/7/10 open, 2/5/8/11 send "n", 3/6/9/12 check.
void InstrumentSearch::step() {
  if (state_ == 0) return;
  if (state_ == kFinalCheck) {
    finish(checkReply(kLastPort));
    return;
  }
  const int portNumber = (state_ - 1) / 3 + 1;
  switch ((state_ - 1) % 3) {
    case 0:
      tryOpen(portNumber);
      break;
    case 1:
      port_.send(Command::Identify);
      ++state_;
      break;
    default:
      if (checkReply(portNumber))
        finish(true);
      else
        ++state_;
  }
}

void InstrumentSearch::tryOpen(int portNumber) {
  scanText_ = QStringLiteral("扫描COM%1...").arg(portNumber);
  emit scanTextChanged(scanText_);
  port_.close();
  // A reply left over from the previous port must not be taken for this port's answer.
  run_.replyText.clear();
  // A port that cannot be opened is passed over: the next tick opens the next one.
  state_ += port_.open(portNumber) ? 1 : 3;
}

bool InstrumentSearch::checkReply(int portNumber) {
  if (!IsIdentification(run_.replyText)) return false;
  run_.instrumentPort = portNumber;
  run_.instrumentSerial = run_.replyText;
  return true;
}

void InstrumentSearch::finish(bool found) {
  timer_.stop();
  state_ = 0;
  port_.close();
  scanText_.clear();
  emit scanTextChanged(scanText_);
  if (!found) prompter_.information(kSearchFailedText);
  emit finished(found);
}

}  // namespace tubalyx
