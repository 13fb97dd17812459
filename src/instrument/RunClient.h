#pragma once
// What an acquisition session asks of the run it drives: the clinical run, the product run
// and the self-test each say here what their cycles mean. The session owns the instrument, the
// timers and the run's states; the client owns the readings and what becomes of them.
#include "instrument/MeasurementCycle.h"

namespace tubalyx {

enum class RunEnd { TimeUp, UserStop };

class RunClient {
 public:
  virtual ~RunClient() = default;
  // The handshake found a tube: the run's clock starts now.
  virtual void runBegins() = 0;
  // The stop rule, asked at every interval tick before anything else.
  virtual bool timeIsUp() const = 0;
  // Every interval tick of a run that goes on (the clinical sample pass).
  virtual void tickPass() = 0;
  virtual void cycleCompleted(const CycleData& cycle) = 0;
  // A slot whose cycle never completed: garbled or missing answers, or the link was down.
  // The slot keeps its place in time.
  virtual void slotLost() = 0;
  // The user asked to stop: the client puts its question; true to stop.
  virtual bool confirmStop() = 0;
  // The run has ended, the instrument is already left alone: the final pass and what is said.
  virtual void runEnds(RunEnd why) = 0;
  // The link to the instrument went down or came back during the run.
  virtual void linkChanged(bool up) = 0;
};

}  // namespace tubalyx
