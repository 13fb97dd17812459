#pragma once
// Drives one polling machine at a time with a timer, as a window's timers do: switching to a
// machine stops whichever ran before and restarts the new one at its first state.
#include <QObject>
#include <QTimer>

namespace tubalyx {

class PollingMachine;

class MachineTimer : public QObject {
  Q_OBJECT
 public:
  explicit MachineTimer(QObject* parent = nullptr);

  void run(PollingMachine& machine);
  void stop();
  PollingMachine* current() const { return current_; }

 private:
  void onTimeout();
  void arm();

  QTimer timer_;
  PollingMachine* current_ = nullptr;
};

}  // namespace tubalyx
