/*
 * Keeps one process-wide factor, read from TUBALYX_TIME_SCALE on first use, for scaling every
 * interval.
 */
#include "base/TimeScale.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace tubalyx {

namespace {
double readFactor() {
  bool ok = false;
  const double factor = qEnvironmentVariable("TUBALYX_TIME_SCALE").toDouble(&ok);
  // Unparsable, zero, negative, infinite and NaN values all fall back to 1.
  return ok && factor > 0 && std::isfinite(factor) ? factor : 1.0;
}
double& factorSlot() {
  static double factor = readFactor();
  return factor;
}
}  // namespace

double timeScale() { return factorSlot(); }

// 10 ms at 0.01 gives 0.1, which rounds to 0 and is raised to 1.
int scaledMs(int ms) { return std::max(1, static_cast<int>(std::lround(ms * timeScale()))); }

void setTimeScaleForTesting(double factor) { factorSlot() = factor > 0 ? factor : 1.0; }

}  // namespace tubalyx
