#pragma once
// The module scan of the clinical window, once on activation: 1 s after it starts it asks
// for the modules, 5 s later counts them, and 5 s after that it is done (the window then
// switches to the temperature watch). The well count is 8 per installed module.
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;

// The numbers are those the scan's states have always had.
enum class ModuleScanState {
  Stopped = 0,
  Ask = 1,     // the next tick asks for the modules
  Count = 2,   // the next tick counts them in the answer
  Finish = 3,  // the next tick hands over to the window
};

class ModuleScan final : public MachineWithStates<ModuleScanState> {
 public:
  using State = ModuleScanState;
  using CountedFn = std::function<void(int modules)>;
  using DoneFn = std::function<void()>;

  ModuleScan(CommandSink& sink, CountedFn counted, DoneFn done);

  void start() override;
  void tick() override;

 private:
  void count();

  CommandSink& sink_;
  CountedFn counted_;
  DoneFn done_;
};

}  // namespace tubalyx
