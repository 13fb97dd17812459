#pragma once
// Brings a lost instrument back: every few seconds it tries to reopen the same port and asks
// the instrument to identify itself; only the instrument with the run's serial number counts
// as back (another device on that port is closed again).
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class PortControl;
struct RunState;

class LinkRecovery final : public PollingMachine {
 public:
  static constexpr int kRetryMs = 3000;
  static constexpr int kAnswerMs = 1000;
  using BackFn = std::function<void()>;

  LinkRecovery(RunState& state, PortControl& port, BackFn back);

  void start() override;
  void tick() override;

 private:
  RunState& run_;
  PortControl& port_;
  BackFn back_;
};

}  // namespace tubalyx
