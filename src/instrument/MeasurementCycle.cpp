#include "instrument/MeasurementCycle.h"

#include "base/RunState.h"
#include "instrument/InstrumentChannel.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {
constexpr int kFirstStepMs = 10;
constexpr int kClinicalTemperatureWaitMs = 800;
constexpr int kProductTemperatureWaitMs = 500;
constexpr int kReadingsWaitMs = 5000;
constexpr int kPresenceWaitMs = 1500;

QString FailureLine(char command) { return QStringLiteral("发送%1接收失败").arg(QChar::fromLatin1(command)); }
}  // namespace

MeasurementCycle::MeasurementCycle(AcquisitionKind kind, RunState& state, CommandSink& sink, CycleFn completed)
    : kind_(kind), run_(state), sink_(sink), completed_fn_(std::move(completed)) {}

void MeasurementCycle::resetRun() {
  completed_ = 0;
  firstAnswerLength_ = -1;
}

void MeasurementCycle::start() {
  state_ = 1;
  intervalMs_ = kFirstStepMs;
  data_ = CycleData{};
  collected_.clear();
  asked_ = 0;
}

void MeasurementCycle::receive(const QString& chunk) {
  if (state_ < 2) return;  // nothing asked yet: an answer to an earlier question
  collected_ += chunk;
  quietMs_ = 0;
}

void MeasurementCycle::tick() {
  if (state_ == 1) {
    ask(Command::Temperature,
        kind_ == AcquisitionKind::Clinical ? kClinicalTemperatureWaitMs : kProductTemperatureWaitMs);
    state_ = 2;
    return;
  }
  if (state_ >= 2 && state_ <= 4) look();
}

void MeasurementCycle::ask(char command, int waitMs) {
  asked_ = command;
  collected_.clear();
  askedAgainAt_ = 0;
  quietMs_ = 0;
  sink_.send(command);
  intervalMs_ = waitMs;
}

// A repeated question: a wrong answer is dropped; after silence what came so far is kept,
// because it may still be completed by a late piece.
void MeasurementCycle::askAgain(bool keepCollected) {
  AppendErrorLine(FailureLine(asked_));
  if (!keepCollected) collected_.clear();
  askedAgainAt_ = collected_.size();
  quietMs_ = 0;
  sink_.send(asked_);
  intervalMs_ = kLookAgainMs;
}

void MeasurementCycle::look() {
  quietMs_ += intervalMs_;
  Look result = examine(collected_);
  // After silence the question was asked again: the new answer may follow an unfinished one.
  if (result != Look::Accepted && askedAgainAt_ > 0) {
    const Look fresh = examine(collected_.mid(askedAgainAt_));
    if (fresh == Look::Accepted) result = fresh;
  }
  if (result == Look::Refused) return askAgain(false);
  if (result == Look::Waiting) {
    if (quietMs_ >= kSilenceMs) return askAgain(true);
    intervalMs_ = kLookAgainMs;
  }
}

MeasurementCycle::Look MeasurementCycle::examine(const QString& answer) {
  switch (state_) {
    case 2:
      return examineTemperature(answer);
    case 3:
      return examineReadings(answer);
    default:
      return examinePresence(answer);
  }
}

// An answer is whole once it ends with "*"; until then more pieces may come.
MeasurementCycle::Look MeasurementCycle::unaccepted(const QString& answer) {
  return answer.endsWith(u'*') ? Look::Refused : Look::Waiting;
}

MeasurementCycle::Look MeasurementCycle::examineTemperature(const QString& answer) {
  const bool valid = kind_ == AcquisitionKind::Clinical ? ClinicalTemperatureValid(answer)
                                                        : ProductTemperatureValid(answer);
  if (!valid) return unaccepted(answer);
  keepAnswer(data_.temperatureAnswer, answer);
  data_.temperatureDigits = TemperatureDigits(answer);
  state_ = 3;
  ask(Command::Readings, kReadingsWaitMs);
  return Look::Accepted;
}

MeasurementCycle::Look MeasurementCycle::examineReadings(const QString& answer) {
  const std::optional<ReadingsAnswer> parsed = ParseReadings(answer);
  if (!parsed || parsed->dataSegments < installedModules_) return unaccepted(answer);
  keepAnswer(data_.readingsAnswer, answer);
  data_.readings = parsed->readings;
  state_ = 4;
  ask(Command::Presence, kPresenceWaitMs);
  return Look::Accepted;
}

MeasurementCycle::Look MeasurementCycle::examinePresence(const QString& answer) {
  const std::optional<PresenceAnswer> parsed = ParsePresence(answer);
  if (!parsed) return unaccepted(answer);
  keepAnswer(data_.presenceAnswer, answer);
  data_.present = parsed->present;
  finishCycle();
  return Look::Accepted;
}

void MeasurementCycle::keepAnswer(QString& slot, const QString& answer) {
  slot = answer;
  if (run_.rawReplyLogging) AppendRawReply(slot);
}

void MeasurementCycle::finishCycle() {
  state_ = 0;
  data_.cycleNumber = ++completed_;
  const qsizetype length =
      data_.temperatureAnswer.size() + data_.readingsAnswer.size() + data_.presenceAnswer.size();
  if (kind_ == AcquisitionKind::Clinical) {
    if (firstAnswerLength_ < 0)
      firstAnswerLength_ = length;
    else if (length != firstAnswerLength_)
      AppendErrorLine(QStringLiteral("第%1次采集数据传输错误.长度不一致.").arg(data_.cycleNumber));
  }
  if (completed_fn_) completed_fn_(data_);
}

}  // namespace tubalyx
