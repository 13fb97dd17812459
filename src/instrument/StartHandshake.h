#pragma once
// The start handshake after "开  始": once a second it asks which wells hold a tube, until at
// least one does; then the run begins (tubeIn is called once and the machine stops). Only a
// presence answer counts: a late temperature or readings answer carries "1"s as well.
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;

// The numbers are those the handshake's states have always had.
enum class StartHandshakeState {
  Stopped = 0,
  FirstAsk = 1,     // the next tick asks for the first time
  LookForTube = 2,  // the next tick looks at the answers and asks again when no tube is in
};

class StartHandshake final : public MachineWithStates<StartHandshakeState> {
 public:
  using State = StartHandshakeState;
  using TubeInFn = std::function<void()>;

  StartHandshake(CommandSink& sink, TubeInFn tubeIn);

  void start() override {
    state_ = State::FirstAsk;
    widestAnswer_ = 0;
  }
  void tick() override;
  // The most flags one presence answer carried: tells the measurement cycle whether this
  // instrument sends a flag for every well.
  int widestAnswer() const { return widestAnswer_; }

 private:
  void ask();
  bool tubeIn();

  void lookForTube();

  CommandSink& sink_;
  TubeInFn tubeIn_;
  int widestAnswer_ = 0;
};

}  // namespace tubalyx
