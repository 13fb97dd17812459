#include "instrument/InstrumentSearch.h"

#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "instrument/InstrumentChannel.h"
#include "instrument/InstrumentReplies.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {
constexpr int kLastPort = 4;
}  // namespace

InstrumentSearch::InstrumentSearch(RunState& state, PortControl& port, Prompter& prompter, QObject* parent)
    : QObject(parent), run_(state), port_(port), prompter_(prompter) {
  connect(&timer_, &QTimer::timeout, this, &InstrumentSearch::step);
}

QString SerialPermissionText(const QStringList& devices, const QString& userName) {
  return QStringLiteral("串口 %1 存在，但当前用户无权打开（不在 dialout 组）。\n"
                        "请管理员执行：sudo adduser %2 dialout\n然后注销并重新登录，再进行数据采集。")
      .arg(devices.join("、"), userName.isEmpty() ? QStringLiteral("用户名") : userName);
}

void InstrumentSearch::start() {
  refusedDevices_.clear();
  portNumber_ = 1;
  step_ = SearchStep::Open;
  timer_.start(scaledMs(kStepMs));
}

// Three steps per port: open it, send "n", read the answer.
void InstrumentSearch::step() {
  switch (step_) {
    case SearchStep::Open:
      tryOpen();
      break;
    case SearchStep::Identify:
      port_.send(Command::Identify);
      step_ = SearchStep::Check;
      break;
    case SearchStep::Check:
      if (checkReply())
        finish(true);
      else
        nextPort();
      break;
    case SearchStep::LastLook:
      finish(checkReply());
      break;
    case SearchStep::Stopped:
      break;
  }
}

void InstrumentSearch::tryOpen() {
  scanText_ = QStringLiteral("扫描COM%1...").arg(portNumber_);
  emit scanTextChanged(scanText_);
  port_.close();
  // A reply left over from the previous port must not be taken for this port's answer.
  run_.replyText.clear();
  // A port that cannot be opened is passed over: the next tick opens the next one.
  if (port_.open(portNumber_)) {
    step_ = SearchStep::Identify;
    return;
  }
  if (!port_.refusedDevice().isEmpty()) refusedDevices_ << port_.refusedDevice();
  nextPort();
}

void InstrumentSearch::nextPort() {
  if (portNumber_ == kLastPort) {
    step_ = SearchStep::LastLook;
    return;
  }
  ++portNumber_;
  step_ = SearchStep::Open;
}

bool InstrumentSearch::checkReply() {
  if (!IsIdentification(run_.replyText)) return false;
  run_.instrumentPort = portNumber_;
  run_.instrumentSerial = run_.replyText;
  return true;
}

void InstrumentSearch::finish(bool found) {
  timer_.stop();
  step_ = SearchStep::Stopped;
  port_.close();
  scanText_.clear();
  emit scanTextChanged(scanText_);
  if (!found) tellNotFound();
  emit finished(found);
}

void InstrumentSearch::tellNotFound() {
  if (refusedDevices_.isEmpty()) {
    prompter_.information(kSearchFailedText);
    return;
  }
  // Told apart from a missing instrument: the remedy is the user's group, not the cable.
  const QString text = SerialPermissionText(refusedDevices_, qEnvironmentVariable("USER"));
  AppendErrorLine(QString(text).replace('\n', ' '));
  prompter_.warning(kSearchFailedText + "\n\n" + text);
}

}  // namespace tubalyx
