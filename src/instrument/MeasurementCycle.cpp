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
    : PollingMachine(kFirstStepMs),
      kind_(kind), run_(state), sink_(sink), completed_fn_(std::move(completed)) {}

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
  heard_ = true;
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
  heard_ = false;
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

// What may be the answer, newest first: the bytes after the last "*" (an answer still coming,
// or one without a final "*"), the last whole answer (a late answer to an earlier question
// may stand before it), the answer to the repeated question, and everything collected (an
// answer in pieces that a repeated question did not interrupt).
QStringList MeasurementCycle::candidates() const {
  QStringList list;
  const qsizetype lastStar = collected_.lastIndexOf(u'*');
  if (lastStar + 1 < collected_.size()) list << collected_.mid(lastStar + 1);
  if (lastStar >= 0) {
    const qsizetype before = lastStar > 0 ? collected_.lastIndexOf(u'*', lastStar - 1) : -1;
    list << collected_.mid(before + 1, lastStar - before);
  }
  if (askedAgainAt_ > 0) list << collected_.mid(askedAgainAt_);
  list << collected_;
  return list;
}

void MeasurementCycle::look() {
  // Quiet time counts whole looks without a byte: bytes since the last look start it again.
  quietMs_ = heard_ ? 0 : quietMs_ + intervalMs_;
  heard_ = false;
  for (const QString& candidate : candidates())
    if (examine(candidate)) return;
  // A whole answer that is wrong is asked for again at once; an unfinished one is waited for,
  // and asked for again only when the line has been quiet for a while.
  if (collected_.endsWith(u'*')) return askAgain(false);
  if (quietMs_ >= kSilenceMs) return askAgain(true);
  intervalMs_ = kLookAgainMs;
}

bool MeasurementCycle::examine(const QString& answer) {
  switch (state_) {
    case 2:
      return examineTemperature(answer);
    case 3:
      return examineReadings(answer);
    default:
      return examinePresence(answer);
  }
}

bool MeasurementCycle::examineTemperature(const QString& answer) {
  const bool valid = kind_ == AcquisitionKind::Clinical ? ClinicalTemperatureValid(answer)
                                                        : ProductTemperatureValid(answer);
  if (!valid) return false;
  keepAnswer(data_.temperatureAnswer, answer);
  data_.temperatureDigits = TemperatureDigits(answer);
  state_ = 3;
  ask(Command::Readings, kReadingsWaitMs);
  return true;
}

bool MeasurementCycle::examineReadings(const QString& answer) {
  const std::optional<ReadingsAnswer> parsed = ParseReadings(answer);
  if (!parsed || parsed->dataSegments < installedModules_) return false;
  keepAnswer(data_.readingsAnswer, answer);
  data_.readings = parsed->readings;
  state_ = 4;
  ask(Command::Presence, kPresenceWaitMs);
  return true;
}

bool MeasurementCycle::examinePresence(const QString& answer) {
  const std::optional<PresenceAnswer> parsed = ParsePresence(answer);
  // Flags that stop short of the installed wells cannot tell a lost flag from an empty well,
  // and an empty well discards the tube's readings: such an answer is asked for again.
  if (!parsed || parsed->flagCount < kWellsPerModule * installedModules_) return false;
  keepAnswer(data_.presenceAnswer, answer);
  data_.present = parsed->present;
  finishCycle();
  return true;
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
