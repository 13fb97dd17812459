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
}  // namespace

MeasurementCycle::MeasurementCycle(AcquisitionKind kind, RunState& state, CommandSink& sink, CycleFn completed)
    : kind_(kind), run_(state), sink_(sink), completed_fn_(std::move(completed)) {}

void MeasurementCycle::resetRun() {
  completed_ = 0;
  firstAnswerLength_ = -1;
  firstReadingsShape_.reset();
  firstFlagCount_ = 0;
}

void MeasurementCycle::start() {
  state_ = 1;
  intervalMs_ = kFirstStepMs;
  data_ = CycleData{};
}

void MeasurementCycle::tick() {
  switch (state_) {
    case 1:
      sink_.send(Command::Temperature);
      intervalMs_ = kind_ == AcquisitionKind::Clinical ? kClinicalTemperatureWaitMs : kProductTemperatureWaitMs;
      state_ = 2;
      break;
    case 2:
      examineTemperature();
      break;
    case 3:
      examineReadings();
      break;
    case 4:
      examinePresence();
      break;
    default:
      break;
  }
}

void MeasurementCycle::examineTemperature() {
  const bool valid = kind_ == AcquisitionKind::Clinical ? ClinicalTemperatureValid(run_.replyText)
                                                        : ProductTemperatureValid(run_.replyText);
  if (!valid) {
    AppendErrorLine(QStringLiteral("发送2接收失败"));
    return;
  }
  keepAnswer(data_.temperatureAnswer);
  data_.temperatureDigits = TemperatureDigits(run_.replyText);
  sink_.send(Command::Readings);
  intervalMs_ = kReadingsWaitMs;
  state_ = 3;
}

void MeasurementCycle::examineReadings() {
  const std::optional<ReadingsAnswer> answer = ParseReadings(run_.replyText);
  if (!answer || (firstReadingsShape_ && !answer->sameShape(*firstReadingsShape_))) {
    rejectAnswer(QStringLiteral("发送4接收失败"));
    return;
  }
  if (!firstReadingsShape_) firstReadingsShape_ = answer;
  keepAnswer(data_.readingsAnswer);
  data_.readings = answer->readings;
  sink_.send(Command::Presence);
  intervalMs_ = kPresenceWaitMs;
  state_ = 4;
}

void MeasurementCycle::examinePresence() {
  const std::optional<PresenceAnswer> answer = ParsePresence(run_.replyText);
  if (!answer || (firstFlagCount_ != 0 && answer->flagCount != firstFlagCount_)) {
    rejectAnswer(QStringLiteral("发送6接收失败"));
    return;
  }
  if (firstFlagCount_ == 0) firstFlagCount_ = answer->flagCount;
  keepAnswer(data_.presenceAnswer);
  data_.present = answer->present;
  finishCycle();
}

void MeasurementCycle::rejectAnswer(const QString& errorLine) {
  AppendErrorLine(errorLine);
  if (kind_ == AcquisitionKind::Product) state_ = 2;
}

void MeasurementCycle::keepAnswer(QString& slot) {
  slot = run_.replyText;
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
