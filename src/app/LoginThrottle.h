#pragma once
// Slows down guessing at the login: after five wrong passwords in a row every further try waits
// a few seconds. It never locks anyone out for good, so a laboratory working at night is never
// stopped by a forgotten password typed five times.
#include <QDateTime>

#include "base/Clock.h"

namespace tubalyx {

class LoginThrottle {
 public:
  static constexpr int kFailuresBeforeWait = 5;
  static constexpr int kWaitSeconds = 5;

  explicit LoginThrottle(const Clock& clock) : clock_(clock) {}

  // Whole seconds (rounded up) before the next password may be checked; 0 when it may be now.
  int secondsToWait() const;
  // A wrong password. True when it starts a wait (the fifth failure in a row and every one after).
  bool failed();
  void succeeded();
  int failuresInRow() const { return failuresInRow_; }

 private:
  const Clock& clock_;
  int failuresInRow_ = 0;
  QDateTime retryAt_;
};

}  // namespace tubalyx
