#pragma once
// Reading strings built from a few numbers, so each test shows the curve it is about.
#include <QString>
#include <vector>

namespace fixtures {

// `count` readings of `value`, each followed by one blank, as the acquisition writes them.
inline QString Flat(int count, int value) {
  QString text;
  for (int i = 0; i < count; ++i) text += QString::number(value) + QLatin1Char(' ');
  return text;
}

// Readings given as (from reading, value) steps; the last step runs to `count`.
inline QString Steps(int count, std::vector<std::pair<int, int>> steps) {
  QString text;
  std::size_t s = 0;
  for (int i = 1; i <= count; ++i) {
    while (s + 1 < steps.size() && steps[s + 1].first <= i) ++s;
    text += QString::number(steps[s].second) + QLatin1Char(' ');
  }
  return text;
}

// 1000 until `start`, then 1 % of the baseline less per reading down to 10 %, 360 readings.
inline QString LinearFallFrom(int start) {
  std::vector<std::pair<int, int>> fall{{1, 1000}};
  for (int i = start; i < start + 90; ++i) fall.push_back({i, 1000 - 10 * (i - start + 1)});
  fall.push_back({start + 90, 100});
  return Steps(360, fall);
}

// A string whose onset at a 50 % threshold is exactly `seconds` (baseline 1024): the reading
// before the crossing is 512 + 8*j and the next 80 lower, so 10*(0.5 - y1)/(y2 - y1) = j/1
// in exact binary arithmetic.
inline QString OnsetAt50(int seconds) {
  const int i = seconds / 10, j = seconds % 10;
  return Steps(360, {{1, 1024}, {i, 512 + 8 * j}, {i + 1, 432 + 8 * j}});
}

}  // namespace fixtures
