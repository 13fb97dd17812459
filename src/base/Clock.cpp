/*
 * Gives every caller the same system clock, built on first use.
 */
#include "base/Clock.h"

namespace tubalyx {

const SystemClock& SystemClock::instance() {
  static const SystemClock clock;
  return clock;
}

}  // namespace tubalyx
