#pragma once
// One measurement cycle of a run, started by the run's interval tick: ask the temperature,
// then the 128 readings, then the tube presence, each answer read on the next step. A wrong
// answer writes an error line and is looked at again on the next step (nothing is re-sent);
// the next interval tick starts a fresh cycle whatever state this one reached. An answer whose
// layout differs from the run's first accepted one counts as wrong.
#include <QString>
#include <functional>
#include <optional>

#include "instrument/InstrumentReplies.h"
#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;
struct RunState;

enum class AcquisitionKind { Clinical, Product };

// What a completed cycle hands to the run.
struct CycleData {
  int cycleNumber = 0;  // 1 for the first completed cycle of the run
  QString temperatureAnswer;
  QString readingsAnswer;
  QString presenceAnswer;
  QString temperatureDigits;  // "372" for 37.2 °C; empty when the answer carries none
  WellReadings readings{};    // 0 where a well gave no reading
  WellFlags present{};
};

class MeasurementCycle final : public PollingMachine {
 public:
  using CycleFn = std::function<void(const CycleData& data)>;

  MeasurementCycle(AcquisitionKind kind, RunState& state, CommandSink& sink, CycleFn completed);

  // A new run: the cycle count and the answer-length reference start again.
  void resetRun();

  void start() override;
  void tick() override;
  int intervalMs() const override { return intervalMs_; }
  bool active() const override { return state_ != 0; }
  void stop() { state_ = 0; }
  int state() const { return state_; }
  int completedCycles() const { return completed_; }

 private:
  void examineTemperature();
  void examineReadings();
  void examinePresence();
  // Clinical: after a wrong answer wait in the same state; product: fall back to state 2.
  void rejectAnswer(const QString& errorLine);
  void keepAnswer(QString& slot);
  void finishCycle();

  AcquisitionKind kind_;
  RunState& run_;
  CommandSink& sink_;
  CycleFn completed_fn_;
  int state_ = 0;
  int intervalMs_ = 10;
  int completed_ = 0;
  qsizetype firstAnswerLength_ = -1;
  // The shapes of the run's first accepted answers: a later answer of another shape is the
  // tail of a cut answer and would put readings or flags into the wrong wells.
  std::optional<ReadingsAnswer> firstReadingsShape_;
  int firstFlagCount_ = 0;
  CycleData data_;
};

}  // namespace tubalyx
