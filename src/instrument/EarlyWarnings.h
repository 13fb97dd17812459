#pragma once
// Early warnings while a run goes on: what will make the run or a sample fail is told as soon
// as it shows, long before the end, without stopping or slowing the run. The clinical and the
// product run feed the same engine after they have updated their own state at a tick: what
// each tube shows now (onset, shape, lost readings) and every cycle's temperature. A warning
// is raised once: it stays listed with the run and is shown at its tubes, and only its first
// appearance is returned (and so written to the operation log), however long it stays true.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "db/RunWarningTable.h"

namespace tubalyx {

enum class WarningKind {
  ControlReacted,   // a negative control or blank reached its onset
  ReplicateSplit,   // tubes of one sample or standard whose onsets lie too far apart
  Temperature,      // the incubator outside 37 ± 1 °C for more than a minute
  AbnormalCurve,    // a curve the program calls abnormal
  ReadingsMissing,  // readings lost for a tube
};

struct EarlyWarning {
  WarningKind kind = WarningKind::ControlReacted;
  QList<int> tubes;    // the tubes (rows) it concerns; empty for the instrument
  int atSeconds = 0;   // run time at which it became true
  QString text;        // what is shown and logged
};

// What one tube shows at a tick.
struct TubeWatch {
  int tube = 0;
  QString group;                    // tubes of one sample or standard share it; empty: none
  bool negativeControl = false;     // a negative control or blank
  std::optional<int> onsetSeconds;  // its onset, once it has crossed its threshold
  int measuredSeconds = 0;          // how long it has been read (its onset lies later)
  bool abnormalCurve = false;
  int lostReadings = 0;
  // The CV in percent of the group's onsets as the sample's own result already gives it (a
  // clinical sample with a live result): the group is judged on it instead of on onsets.
  std::optional<double> groupCvPercent;
};

// The temperature band of the reaction, in tenths of a degree, and how long it may be left.
inline constexpr int kLowestTenths = 360;
inline constexpr int kHighestTenths = 380;
inline constexpr int kTemperatureGraceSeconds = 60;
// A latest reading this far above the baseline: the signal rose instead of falling (a bubble,
// condensation, a tube lifted in its well), the curve the well grid marks as abnormal data.
inline constexpr double kAbnormalRiseRatio = 1.05;
// The laboratory's limit on the onset CV of replicate tubes when no other is set (the default
// of the run criteria's replicate CV, so a warned pair is one the verdict would fault).
inline constexpr double kDefaultSplitLimitPercent = 10;

// A tube-plan or patient name that marks a negative control or a blank.
bool IsNegativeControlName(const QString& name);
// The label of a kind, as the tables show it ("阴性对照达限", ...).
QString WarningLabel(WarningKind kind);
// The operation-log lines of warnings raised at one tick: one line per warning, except that
// tubes losing readings at the same tick (a lost cycle touches every tube) share one line.
QStringList WarningLogLines(const QList<EarlyWarning>& raised);

// The row a warning is kept as with its run.
StoredRunWarning StoredForm(const EarlyWarning& warning);

class EarlyWarnings {
 public:
  explicit EarlyWarnings(double splitLimitPercent = kDefaultSplitLimitPercent);

  // A new run: no warnings, no temperature excursion.
  void reset();
  void setSplitLimit(double percent) { splitLimit_ = percent; }
  double splitLimit() const { return splitLimit_; }

  // The tubes as they stand at `seconds` of the run; returns the warnings raised now.
  QList<EarlyWarning> watchTubes(int seconds, const std::vector<TubeWatch>& tubes);
  // One cycle's three-digit temperature in tenths of a degree; returns a warning when an
  // excursion has now lasted more than the grace time. A text that is no number is skipped.
  QList<EarlyWarning> watchTemperature(int seconds, const QString& digits);

  // Every warning of the run, in the order raised.
  const QList<EarlyWarning>& all() const { return all_; }
  // The labels of the tube's warnings ("阴性对照达限；读数缺失"); empty when none.
  QString tubeText(int tube) const;
  // The status line: how many warnings and the latest one; empty when none.
  QString statusText() const;

 private:
  bool raisedAlready(WarningKind kind, const QString& key) const;
  void raise(WarningKind kind, const QString& key, EarlyWarning warning, QList<EarlyWarning>& raised);
  void raiseForTube(WarningKind kind, const TubeWatch& tube, int seconds, const QString& detail,
                    QList<EarlyWarning>& raised);
  void watchGroups(int seconds, const std::vector<TubeWatch>& tubes, QList<EarlyWarning>& raised);

  double splitLimit_;
  QList<EarlyWarning> all_;
  std::set<std::pair<int, QString>> raisedKeys_;
  std::optional<int> excursionStart_;  // first out-of-band cycle of the excursion going on
  bool excursionTold_ = false;
};

}  // namespace tubalyx
