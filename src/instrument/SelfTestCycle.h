#pragma once
// The self-test's measurement cycle: ask the temperature (again, until an answer of more than
// 11 characters comes), then the readings, and hand both answers over as they came. No
// presence question and no error lines: the self-test judges the answers itself.
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;
struct RunState;

class SelfTestCycle final : public PollingMachine {
 public:
  using AnswersFn = std::function<void(const QString& temperatureAnswer, const QString& readingsAnswer)>;

  SelfTestCycle(RunState& state, CommandSink& sink, AnswersFn answers);

  void start() override;
  void tick() override;

 private:
  RunState& run_;
  CommandSink& sink_;
  AnswersFn answers_;
  QString temperatureAnswer_;
};

}  // namespace tubalyx
