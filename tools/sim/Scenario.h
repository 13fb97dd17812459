#pragma once
// A simulated instrument and the tubes in it, read from an INI file (see README.md).
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

namespace sim {

// A kinetic curve of one tube, in seconds since the tube was put in.
struct Tube {
  int well = 0;                  // 1..128
  double insertAt = 0;           // run seconds
  std::optional<double> removeAt;
  double baseline = 3000;
  std::optional<double> onset;   // none: the tube never turns (negative)
  QString curve;                 // the [curves] entry it was given, if any
  double conc = 0;               // its concentration on that curve
  double slope = 0.15;           // growth rate of turbidity after onset, per minute
  double drift = 0;              // per minute, part of the baseline added to the reading (a misted tube)
  double noise = 0;              // standard deviation in reading units
  QList<QPair<double, double>> spikes;  // tube second -> added to that one reading
  QList<QPair<double, double>> steps;   // tube second -> added from then on
};

enum class FaultKind { Late, Split, Garble, Silent, Vanish };

// What moves the run on: the scaled wall clock, or the readings commands themselves (each
// one `readingInterval` seconds later than the one before, however late the program asks).
enum class RunClock { Wall, Readings };

struct Fault {
  FaultKind kind = FaultKind::Late;
  char command = 0;    // 0: any command
  int from = 1;        // first affected occurrence of the command (1-based)
  int count = 1;       // affected occurrences; 0: all from then on
  double delayMs = 0;  // late: instrument milliseconds before the answer
  int pieces = 2;      // split: parts of the answer
  double gapMs = 300;  // split: instrument milliseconds between parts
  bool atSegment = false;  // split: cut after the "#" of a segment
  QString garble;      // garble: "drop", "flip", "star", "lead", "widen"
  int every = 1;       // every n-th occurrence from `from` on (count counts the affected ones)
  double durationMs = 0;      // silent: instrument ms during which nothing at all is answered
  double returnAfterMs = -1;  // vanish: instrument ms until the device is back (< 0: never)
  bool covers(char cmd, int occurrence) const {
    if ((command != 0 && command != cmd) || occurrence < from || (occurrence - from) % every != 0) return false;
    return count == 0 || (occurrence - from) / every < count;
  }
};

struct Scenario {
  QString serial = "RVD-0000-0001";
  int modules = 16;
  bool header = true;
  int emptyReading = 0;
  bool wavelengthSetting = true;
  QList<QPair<double, double>> temperature{{0, 37.0}};  // uptime second -> degrees
  QMap<QString, QPair<double, double>> curves;  // name -> (a, b): lg onset = a + b lg conc
  QMap<int, Tube> tubes;  // by well
  QList<Fault> faults;
  quint32 seed = 1;
  RunClock clock = RunClock::Wall;
  double readingInterval = 10;  // run seconds between readings commands (RunClock::Readings)

  // Throws std::runtime_error naming the problem.
  static Scenario load(const QString& path);
  double temperatureAt(double uptimeSeconds) const;
};

}  // namespace sim
