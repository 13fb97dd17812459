#pragma once
// A polling machine of an acquisition window: named states advanced by timer ticks. The
// machine says how long to wait before its next tick; whoever drives it (a window timer, a
// test calling tick() directly) honours that interval, and hands it every chunk received
// from the instrument while it runs. Every machine reads its answers from the chunks put
// together since its last question, never from the last chunk alone: the line hands an answer
// over in pieces wherever it pauses.
#include <QString>

#include "instrument/AnswerCollector.h"
#include "instrument/InstrumentChannel.h"

namespace tubalyx {

class PollingMachine {
 public:
  virtual ~PollingMachine() = default;
  // Back to the first state, ready for its first tick.
  virtual void start() = 0;
  virtual void tick() = 0;
  // A chunk received from the instrument: it continues the answer to the last question.
  void receive(const QString& chunk) { answer_.receive(chunk); }
  // Instrument milliseconds until the next tick (the driver applies the time scale).
  int intervalMs() const { return intervalMs_; }
  // False once the machine has stopped its own timer.
  virtual bool active() const = 0;

 protected:
  explicit PollingMachine(int intervalMs) : intervalMs_(intervalMs) {}

  AnswerCollector answer_;  // everything received since the last question
  int intervalMs_;
};

// A polling machine whose states are the enumerators of State, an enum class whose Stopped is
// 0. The enumerators carry fixed numbers, so a state written as a number keeps its meaning.
template <typename State>
class MachineWithStates : public PollingMachine {
 public:
  State state() const { return state_; }
  bool active() const final { return state_ != State::Stopped; }

 protected:
  using PollingMachine::PollingMachine;

  // Sends a question (what came before it answers nothing) and moves on to the state that
  // reads the answer after waitMs.
  void askAndAwait(CommandSink& sink, char command, State next, int waitMs) {
    answer_.asked();
    sink.send(command);
    state_ = next;
    intervalMs_ = waitMs;
  }

  State state_ = State::Stopped;
};

}  // namespace tubalyx
