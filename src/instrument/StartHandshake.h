#pragma once
// The start handshake after "开  始": once a second it asks which wells hold a tube, until at
// least one does; then the run begins (tubeIn is called once and the machine stops).
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;
struct RunState;

class StartHandshake final : public PollingMachine {
 public:
  using TubeInFn = std::function<void()>;

  StartHandshake(RunState& state, CommandSink& sink, TubeInFn tubeIn);

  void start() override { state_ = 1; }
  void tick() override;

 private:
  RunState& run_;
  CommandSink& sink_;
  TubeInFn tubeIn_;
};

}  // namespace tubalyx
