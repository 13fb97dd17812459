#pragma once
// Brings a lost instrument back: every few seconds it tries to reopen the same port and asks
// the instrument to identify itself; only the instrument with the run's serial number counts
// as back (another device on that port is closed again). The identification is read whole,
// however many pieces the line cut it into.
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class PortControl;
struct RunState;

// The numbers are those the recovery's states have always had.
enum class LinkRecoveryState {
  Stopped = 0,
  Reopen = 1,          // the next tick tries the port again
  CheckIdentity = 2,   // the next tick reads who answered
};

class LinkRecovery final : public MachineWithStates<LinkRecoveryState> {
 public:
  using State = LinkRecoveryState;
  static constexpr int kRetryMs = 3000;
  static constexpr int kAnswerMs = 1000;
  using BackFn = std::function<void()>;

  LinkRecovery(RunState& state, PortControl& port, BackFn back);

  void start() override;
  void tick() override;

 private:
  void reopen();
  void checkIdentity();

  RunState& run_;
  PortControl& port_;
  BackFn back_;
};

}  // namespace tubalyx
