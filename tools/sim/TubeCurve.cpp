/*
 * Computes what the simulated photometer reads for one tube. relativeReading models the fall in
 * light once turbidity starts. readingAt moves from run time to tube time, scales that fall by the
 * baseline, then adds drift, steps, spikes and seeded noise before clamping. tubePresent tells
 * whether the tube sits in its well at a run second.
 */
#include "TubeCurve.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr double kThresholdDrop = 0.05;
constexpr double kFloor = 0.3;
constexpr double kHalfReadingInterval = 5.0;  // a spike hits the one reading nearest to it

// Box–Muller transform: one standard normal value from two uniforms of a generator seeded with
// seed, so equal seeds give equal noise. u1 is kept above zero so the log stays finite.
double gaussian(quint64 seed) {
  QRandomGenerator random(seed);
  const double u1 = std::max(random.generateDouble(), 1e-12);
  const double u2 = random.generateDouble();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}
}  // namespace

double relativeReading(const Tube& tube, double tubeSeconds) {
  if (!tube.onset) return 1.0;
  const double minutesPastOnset = (tubeSeconds - *tube.onset) / 60.0;
  // At onset the drop is 0.05, giving 0.95; with slope 0.5, two minutes later the drop is 0.05·e ≈
  // 0.136, giving about 0.864.
  const double drop = kThresholdDrop * std::exp(tube.slope * minutesPastOnset);
  return std::max(kFloor, 1.0 - drop);
}

int readingAt(const Tube& tube, double runSeconds, quint64 noiseSeed) {
  const double t = runSeconds - tube.insertAt;
  // t counts seconds since insertion, and drift adds that fraction of the baseline per minute.
  double value = tube.baseline * (relativeReading(tube, t) + tube.drift * t / 60.0);
  for (const auto& [at, jump] : tube.steps)
    if (t >= at) value += jump;
  for (const auto& [at, jump] : tube.spikes)
    if (std::abs(t - at) < kHalfReadingInterval) value += jump;
  if (tube.noise > 0) value += tube.noise * gaussian(noiseSeed);
  // Rounded, then held within 0 to 99999.
  return static_cast<int>(std::clamp(std::lround(value), 0L, 99999L));
}

bool tubePresent(const Tube& tube, double runSeconds) {
  return runSeconds >= tube.insertAt && (!tube.removeAt || runSeconds < *tube.removeAt);
}

}  // namespace sim
