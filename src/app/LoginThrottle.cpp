#include "app/LoginThrottle.h"

namespace tubalyx {

int LoginThrottle::secondsToWait() const {
  if (!retryAt_.isValid()) return 0;
  const qint64 ms = clock_.now().msecsTo(retryAt_);
  return ms <= 0 ? 0 : static_cast<int>((ms + 999) / 1000);
}

bool LoginThrottle::failed() {
  ++failuresInRow_;
  if (failuresInRow_ < kFailuresBeforeWait) return false;
  retryAt_ = clock_.now().addSecs(kWaitSeconds);
  return true;
}

void LoginThrottle::succeeded() {
  failuresInRow_ = 0;
  retryAt_ = {};
}

}  // namespace tubalyx
