#pragma once
// One factor for every timer interval and the serial gap: TUBALYX_TIME_SCALE (default 1).
// 0.01 runs a 75-minute acquisition in 45 s for demonstrations and end-to-end tests.
namespace tubalyx {

double timeScale();
// An interval of the instrument's time in real milliseconds (at least 1).
int scaledMs(int ms);
// For tests: overrides the factor read from the environment.
void setTimeScaleForTesting(double factor);

}  // namespace tubalyx
