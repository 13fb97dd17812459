#pragma once
// What the photometer of one well reads at a given moment.
#include <QtGlobal>

#include "Scenario.h"

namespace sim {

// The relative reading of a tube at a tube second: 1 until turbidity builds up, exactly 0.95
// at the onset time, then falling by the slope, never below 0.3.
double relativeReading(const Tube& tube, double tubeSeconds);

// The reading at a run second, with spikes, steps and the noise drawn from noiseSeed (the
// same seed gives the same noise). Clamped to what five digits can carry.
int readingAt(const Tube& tube, double runSeconds, quint64 noiseSeed);

bool tubePresent(const Tube& tube, double runSeconds);

}  // namespace sim
