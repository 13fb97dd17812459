#pragma once
// A polling machine of an acquisition window: a numbered state advanced by timer ticks. The
// machine says how long to wait before its next tick; whoever drives it (a window timer, a
// test calling tick() directly) honours that interval, and hands it every chunk received
// from the instrument while it runs.
#include <QString>

namespace tubalyx {

class PollingMachine {
 public:
  virtual ~PollingMachine() = default;
  // Back to the first state, ready for its first tick.
  virtual void start() = 0;
  virtual void tick() = 0;
  // A chunk received from the instrument. Machines that read answers collect them; the others
  // read the run state's reply text.
  virtual void receive([[maybe_unused]] const QString& chunk) {}
  // Instrument milliseconds until the next tick (the driver applies the time scale).
  int intervalMs() const { return intervalMs_; }
  // False once the machine has stopped its own timer.
  bool active() const { return state_ != 0; }

 protected:
  explicit PollingMachine(int intervalMs) : intervalMs_(intervalMs) {}

  int state_ = 0;  // 0: stopped
  int intervalMs_;
};

}  // namespace tubalyx
