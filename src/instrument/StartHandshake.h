#pragma once
// The start handshake after "开  始": once a second it asks which wells hold a tube, until at
// least one does; then the run begins (tubeIn is called once and the machine stops). Only a
// presence answer counts: a late temperature or readings answer carries "1"s as well.
#include <functional>

#include "instrument/AnswerCollector.h"
#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;
struct RunState;

class StartHandshake final : public PollingMachine {
 public:
  using TubeInFn = std::function<void()>;

  StartHandshake(RunState& state, CommandSink& sink, TubeInFn tubeIn);

  void start() override {
    state_ = 1;
    widestAnswer_ = 0;
  }
  void tick() override;
  void receive(const QString& chunk) override { answer_.receive(chunk); }
  // The most flags one presence answer carried: tells the measurement cycle whether this
  // instrument sends a flag for every well.
  int widestAnswer() const { return widestAnswer_; }

 private:
  void ask();
  bool tubeIn();

  RunState& run_;
  CommandSink& sink_;
  TubeInFn tubeIn_;
  AnswerCollector answer_;
  int widestAnswer_ = 0;
};

}  // namespace tubalyx
