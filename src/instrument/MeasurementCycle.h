#pragma once
// One measurement cycle of a run, started by the run's interval tick: ask the temperature,
// then the 128 readings, then the tube presence. Each answer is assembled from the chunks
// that come after its question until it ends with "*", however long the pauses between the
// pieces. A complete answer that is wrong writes an error line and the question is asked again
// at once (the instrument answers in well under a second); a question met by silence is asked
// again after a while. The cycle has no time-out of its own: the next interval tick starts a
// fresh one, and the run counts a cycle that never completed as a lost slot.
#include <QString>
#include <QStringList>
#include <functional>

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

// The numbers are those the cycle's states have always had.
enum class MeasurementCycleState {
  Stopped = 0,
  AskTemperature = 1,   // the next tick asks the temperature
  AwaitTemperature = 2,
  AwaitReadings = 3,
  AwaitPresence = 4,
};

class MeasurementCycle final : public MachineWithStates<MeasurementCycleState> {
 public:
  using State = MeasurementCycleState;
  using CycleFn = std::function<void(const CycleData& data)>;

  // How often an unfinished answer is looked at again, and how long silence lasts before the
  // question is repeated (instrument milliseconds).
  static constexpr int kLookAgainMs = 250;
  static constexpr int kSilenceMs = 1500;

  MeasurementCycle(AcquisitionKind kind, RunState& state, CommandSink& sink, CycleFn completed);

  // A new run: the cycle count and the answer-length reference start again.
  void resetRun();
  // The installed modules found by the module scan: readings answers must cover them all, so
  // that the tail of a cut answer is never read as a whole one, and a presence answer with a
  // flag for each of their wells names every well. 0: not known (any count; 128 flags).
  void setInstalledModules(int modules) { installedModules_ = modules; }

  // A presence answer seen outside the cycle (the start handshake's): one with a flag for
  // every well shows that this instrument always sends them all.
  void notePresenceFlags(int flagCount);

  void start() override;
  void tick() override;
  void stop() { state_ = State::Stopped; }
  int completedCycles() const { return completed_; }

 private:
  QStringList candidates() const;
  // True when the text is an acceptable answer to the current question (the cycle moves on).
  bool examine(const QString& answer);
  bool examineTemperature(const QString& answer);
  bool examineReadings(const QString& answer);
  bool examinePresence(const QString& answer);
  int everyWellFlags() const;
  void look();
  void ask(char command, int waitMs);
  void askAgain(bool keepCollected);
  void keepAnswer(QString& slot, const QString& answer);
  void finishCycle();

  AcquisitionKind kind_;
  RunState& run_;
  CommandSink& sink_;
  CycleFn completed_fn_;
  int completed_ = 0;
  int installedModules_ = 0;
  qsizetype firstAnswerLength_ = -1;
  char asked_ = 0;
  qsizetype askedAgainAt_ = 0;  // where the answer to a repeated question begins in it
  int quietMs_ = 0;        // time without a received byte, counted in whole looks
  bool fullPresenceSeen_ = false;  // the instrument has sent a flag for every installed well
  CycleData data_;
};

}  // namespace tubalyx
