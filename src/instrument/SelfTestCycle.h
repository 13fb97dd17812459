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
  int intervalMs() const override { return intervalMs_; }
  bool active() const override { return state_ != 0; }

 private:
  RunState& run_;
  CommandSink& sink_;
  AnswersFn answers_;
  int state_ = 0;
  int intervalMs_ = 10;
  QString temperatureAnswer_;
};

}  // namespace tubalyx
