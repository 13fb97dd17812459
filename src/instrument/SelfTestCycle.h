#pragma once
// The self-test's measurement cycle: ask the temperature (again, until an answer of more than
// 11 characters comes), then the readings, and hand both answers over as they came. No
// presence question and no error lines: the self-test judges the answers itself. Each answer
// is read whole, however many pieces the line cut it into before the look.
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;

// The numbers are those the cycle's states have always had.
enum class SelfTestCycleState {
  Stopped = 0,
  AskTemperature = 1,  // the next tick asks the temperature
  AwaitTemperature = 2,
  AwaitReadings = 3,
};

class SelfTestCycle final : public MachineWithStates<SelfTestCycleState> {
 public:
  using State = SelfTestCycleState;
  using AnswersFn = std::function<void(const QString& temperatureAnswer, const QString& readingsAnswer)>;

  SelfTestCycle(CommandSink& sink, AnswersFn answers);

  void start() override;
  void tick() override;

 private:
  void takeTemperature();
  void takeReadings();

  CommandSink& sink_;
  AnswersFn answers_;
  QString temperatureAnswer_;
};

}  // namespace tubalyx
