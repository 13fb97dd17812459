#pragma once
// Drives one polling machine at a time with a timer, as a window's timers do: switching to a
// machine stops whichever ran before and restarts the new one at its first state. Chunks from
// the instrument go to the machine that runs; a machine that is not running hears nothing.
#include <QByteArray>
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
  // A chunk received from the instrument, one character per byte.
  void receive(const QByteArray& chunk);

 private:
  void onTimeout();
  void arm();

  QTimer timer_;
  PollingMachine* current_ = nullptr;
};

}  // namespace tubalyx
