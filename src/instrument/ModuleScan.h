#pragma once
// The module scan of the clinical window, once on activation: 1 s after it starts it asks
// for the modules, 5 s later counts them, and 5 s after that it is done (the window then
// switches to the temperature watch). The well count is 8 per installed module.
#include <functional>

#include "instrument/AnswerCollector.h"
#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;
struct RunState;

class ModuleScan final : public PollingMachine {
 public:
  using CountedFn = std::function<void(int modules)>;
  using DoneFn = std::function<void()>;

  ModuleScan(RunState& state, CommandSink& sink, CountedFn counted, DoneFn done);

  void start() override;
  void tick() override;
  void receive(const QString& chunk) override { answer_.receive(chunk); }

 private:
  RunState& run_;
  CommandSink& sink_;
  CountedFn counted_;
  DoneFn done_;
  AnswerCollector answer_;  // the answer may come in pieces within the five seconds
};

}  // namespace tubalyx
