/*
 * Runs one polling machine on a single-shot precise timer: run() stops the old timer, restarts the
 * new machine and arms its interval, and each timeout ticks the machine and rearms only while it
 * is still current and active.
 */
#include "instrument/MachineTimer.h"

#include "base/TimeScale.h"
#include "instrument/PollingMachine.h"

namespace tubalyx {

MachineTimer::MachineTimer(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &MachineTimer::onTimeout);
}

void MachineTimer::run(PollingMachine& machine) {
  timer_.stop();
  current_ = &machine;
  machine.start();
  arm();
}

void MachineTimer::stop() {
  timer_.stop();
  current_ = nullptr;
}

void MachineTimer::receive(const QByteArray& chunk) {
  if (current_) current_->receive(QString::fromLatin1(chunk));
}

void MachineTimer::onTimeout() {
  PollingMachine* ticked = current_;
  if (!ticked) return;
  ticked->tick();
  // The tick may have switched to another machine or stopped this one.
  if (current_ != ticked) return;
  if (ticked->active())
    arm();
  else
    current_ = nullptr;
}

// The interval comes in instrument milliseconds and is scaled here; arm() is only reached with
// current_ set.
void MachineTimer::arm() { timer_.start(scaledMs(current_->intervalMs())); }

}  // namespace tubalyx
