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
    : MachineWithStates(kFirstStepMs),
      kind_(kind), run_(state), sink_(sink), completed_fn_(std::move(completed)) {}

void MeasurementCycle::resetRun() {
  completed_ = 0;
  firstAnswerLength_ = -1;
}

void MeasurementCycle::start() {
  state_ = State::AskTemperature;
  intervalMs_ = kFirstStepMs;
  data_ = CycleData{};
  answer_.asked();
  asked_ = 0;
}

void MeasurementCycle::tick() {
  switch (state_) {
    case State::AskTemperature:
      ask(Command::Temperature,
          kind_ == AcquisitionKind::Clinical ? kClinicalTemperatureWaitMs : kProductTemperatureWaitMs);
      state_ = State::AwaitTemperature;
      break;
    case State::AwaitTemperature:
    case State::AwaitReadings:
    case State::AwaitPresence:
      look();
      break;
    case State::Stopped:
      break;
  }
}

void MeasurementCycle::ask(char command, int waitMs) {
  asked_ = command;
  answer_.asked();
  askedAgainAt_ = 0;
  quietMs_ = 0;
  sink_.send(command);
  intervalMs_ = waitMs;
}

// A repeated question: a wrong answer is dropped; after silence what came so far is kept,
// because it may still be completed by a late piece.
void MeasurementCycle::askAgain(bool keepCollected) {
  AppendErrorLine(FailureLine(asked_));
  if (!keepCollected) answer_.asked();
  askedAgainAt_ = answer_.text().size();
  quietMs_ = 0;
  sink_.send(asked_);
  intervalMs_ = kLookAgainMs;
}

// What may be the answer, newest first: the bytes after the last "*" (an answer still coming,
// or one without a final "*"), the last whole answer (a late answer to an earlier question
// may stand before it), the answer to the repeated question, and everything collected (an
// answer in pieces that a repeated question did not interrupt).
QStringList MeasurementCycle::candidates() const {
  const QString& collected = answer_.text();
  QStringList list;
  const qsizetype lastStar = collected.lastIndexOf(u'*');
  if (lastStar + 1 < collected.size()) list << collected.mid(lastStar + 1);
  if (lastStar >= 0) {
    const qsizetype before = lastStar > 0 ? collected.lastIndexOf(u'*', lastStar - 1) : -1;
    list << collected.mid(before + 1, lastStar - before);
  }
  if (askedAgainAt_ > 0) list << collected.mid(askedAgainAt_);
  list << collected;
  return list;
}

void MeasurementCycle::look() {
  // Quiet time counts whole looks without a byte: bytes since the last look start it again.
  quietMs_ = answer_.heardSinceLastLook() ? 0 : quietMs_ + intervalMs_;
  for (const QString& candidate : candidates())
    if (examine(candidate)) return;
  // A whole answer that is wrong is asked for again at once; an unfinished one is waited for,
  // and asked for again only when the line has been quiet for a while.
  if (answer_.text().endsWith(u'*')) return askAgain(false);
  if (quietMs_ >= kSilenceMs) return askAgain(true);
  intervalMs_ = kLookAgainMs;
}

bool MeasurementCycle::examine(const QString& answer) {
  switch (state_) {
    case State::AwaitTemperature:
      return examineTemperature(answer);
    case State::AwaitReadings:
      return examineReadings(answer);
    case State::AwaitPresence:
      return examinePresence(answer);
    case State::Stopped:
    case State::AskTemperature:
      break;
  }
  return false;
}

bool MeasurementCycle::examineTemperature(const QString& answer) {
  const bool valid = kind_ == AcquisitionKind::Clinical ? ClinicalTemperatureValid(answer)
                                                        : ProductTemperatureValid(answer);
  if (!valid) return false;
  keepAnswer(data_.temperatureAnswer, answer);
  data_.temperatureDigits = TemperatureDigits(answer);
  state_ = State::AwaitReadings;
  ask(Command::Readings, kReadingsWaitMs);
  return true;
}

bool MeasurementCycle::examineReadings(const QString& answer) {
  const std::optional<ReadingsAnswer> parsed = ParseReadings(answer);
  if (!parsed || parsed->dataSegments < installedModules_) return false;
  keepAnswer(data_.readingsAnswer, answer);
  data_.readings = parsed->readings;
  state_ = State::AwaitPresence;
  ask(Command::Presence, kPresenceWaitMs);
  return true;
}

bool MeasurementCycle::examinePresence(const QString& answer) {
  const std::optional<PresenceAnswer> parsed = ParsePresence(answer);
  if (!parsed) return false;
  // An instrument may stop its flags after the last well it means ("1,0,1,0,*"): the wells
  // beyond are empty. One that has once sent a flag for every well always does, and then a
  // shorter answer has lost a flag on the line; taken as it stands it would empty a well and
  // discard that tube's readings, so it is asked for again.
  if (fullPresenceSeen_ && parsed->flagCount < everyWellFlags()) return false;
  notePresenceFlags(parsed->flagCount);
  keepAnswer(data_.presenceAnswer, answer);
  data_.present = parsed->present;
  finishCycle();
  return true;
}

int MeasurementCycle::everyWellFlags() const {
  return installedModules_ > 0 ? kWellsPerModule * installedModules_ : kWellCount;
}

void MeasurementCycle::notePresenceFlags(int flagCount) {
  if (flagCount >= everyWellFlags()) fullPresenceSeen_ = true;
}

void MeasurementCycle::keepAnswer(QString& slot, const QString& answer) {
  slot = answer;
  if (run_.rawReplyLogging) AppendRawReply(slot);
}

void MeasurementCycle::finishCycle() {
  state_ = State::Stopped;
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
