#pragma once
// A product acquisition run without its window: the readings of the 128 tubes grown by one
// reading per completed measurement cycle for the detection time, tubes inserted and pulled,
// live onset times at the reference threshold and live concentrations off the reference
// curve, the run's TestHeadList row and its raw-data file written at every interval tick and
// at the end. The acquisition session drives it: start(), runBegins(), then at every interval
// tick timeIsUp() and writeAtTick(), applyCycle() after each completed cycle, stop() at the end.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "instrument/EarlyWarnings.h"
#include "instrument/MeasurementCycle.h"
#include "instrument/RunClient.h"
#include "product/ProductDataFile.h"
#include "product/ReferenceCurve.h"
#include "product/TubePlan.h"

namespace tubalyx {

class Clock;
class Database;
class DataPaths;
class Prompter;

inline const QString kTimeUpMessage = QStringLiteral("采集时间到! ");
inline const QString kDataFolderMessage = QStringLiteral("请用系统管理员登陆软件或将软件安装至非系统分区！");
inline const QString kStopQuestion = QStringLiteral("真的要停止数据采集吗? ");

// The test head as typed in the window, for the run's file and row.
struct ProductRunSetup {
  QString operatorName, reagentLot, sensitivity, standardLot, waterLot, roomTemp;
  QString wavelength = QStringLiteral("405");  // "405" or "660"
  QString instrumentNumber;                     // as the window shows it
  int detectionMinutes = 60;
  int intervalSeconds = 10;
};

// One row of the results list of the live curves.
struct LiveResult {
  QString name;           // 管名
  QString elapsed;        // 时间s: readings x interval
  QString onset;          // 达限s
  QString concentration;  // EU/mL
};

// The run side of an acquisition session: the session owns the instrument and the interval
// timer, and hands every tick, cycle and lost slot to the run.
class ProductRun final : public RunClient {
 public:
  ProductRun(const TubePlan& plan, Database& db, const DataPaths& paths, const Clock& clock, Prompter& prompter,
             QString loginUser);
  ~ProductRun() override;

  // "开  始": empties every tube, takes the start time, fixes the data file, makes its month
  // folder (told when it cannot be made) and loads the lots' reference curve when it exists.
  void start(const ProductRunSetup& setup);
  // The handshake found a tube: polls count from here.
  void runBegins() override;
  // The end-of-time rule: the tube with the fewest readings (of those with more than one)
  // has covered the detection time.
  bool timeIsUp() const override;
  // The row, then the file. False when the file could not be written even under its retry
  // name (told through the prompter).
  bool writeAtTick();
  void applyCycle(const CycleData& cycle);
  // A slot whose cycle never completed: every tube's last reading is carried forward so the
  // later readings keep their place in time, and the slot is marked as lost (the file records
  // it; no onset is read off it).
  void slotLost() override;
  // The end: file, then row, then "数据采集停止!"; "采集时间到! " is told when time was up.
  void stop(bool timeUp);
  bool running() const { return running_; }

  // The session's side: the tick writes row and file, a completed cycle is applied, the user's
  // stop is asked for, and the end writes and tells as stop() does.
  void tickPass() override { writeAtTick(); }
  void cycleCompleted(const CycleData& cycle) override { applyCycle(cycle); }
  bool confirmStop() override;
  void runEnds(RunEnd why) override { stop(why == RunEnd::TimeUp); }
  void linkChanged(bool) override {}

  void setReferenceCurve(std::optional<ReferenceCurve> curve) { reference_ = std::move(curve); }
  const std::optional<ReferenceCurve>& referenceCurve() const { return reference_; }
  double thresholdPercent() const;

  int readingCount(int tube) const { return int(readings_[size_t(tube - 1)].size()); }
  const std::vector<int>& readings(int tube) const { return readings_[size_t(tube - 1)]; }
  // The tube's lost slots (1-based reading indexes, ascending).
  const std::vector<int>& lostReadings(int tube) const { return lost_[size_t(tube - 1)]; }
  int completedPolls() const { return polls_; }
  int lostSlots() const { return lostSlots_; }
  const QStringList& temperatures() const { return temperatures_; }
  QString temperatureText() const;  // "37.1" of the last poll
  QString elapsedText() const;      // polls x interval as "hh:mm:ss"
  const QDateTime& startedAt() const { return startedAt_; }
  qint64 testId() const { return testId_; }
  const QString& dataFilePath() const;
  int writeFailures() const;
  const ProductRunSetup& setup() const { return setup_; }

  // Live values of one tube (no value: not enough readings, no crossing, no parabola).
  std::optional<int> liveOnset(int tube) const;
  std::optional<QString> liveConcentration(int tube) const;
  LiveResult liveResult(int tube) const;

  // The run's early warnings; the laboratory's split limit is set before the start.
  EarlyWarnings& warnings() { return warnings_; }
  const EarlyWarnings& warnings() const { return warnings_; }

  // What the file holds now (head, plan, readings, temperatures).
  QStringList fileLines() const;
  ProductHead head() const;

 private:
  int capacity() const;
  void writeRow();
  bool writeFile();
  void tellOnce(bool& told, const QString& text);
  void watchTubes();
  void notePlanGroups();
  void logWarnings(const QList<EarlyWarning>& raised) const;

  const TubePlan& plan_;
  Database& db_;
  const DataPaths& paths_;
  const Clock& clock_;
  Prompter& prompter_;
  QString loginUser_;
  ProductRunSetup setup_;
  std::array<std::vector<int>, kPlanRows> readings_;
  std::array<std::vector<int>, kPlanRows> lost_;
  QStringList temperatures_;
  int polls_ = 0;
  int lostSlots_ = 0;
  qint64 testId_ = 0;
  bool running_ = false;
  bool fileFailureTold_ = false;
  bool rowFailureTold_ = false;
  mutable bool flatCurveTold_ = false;
  QDateTime startedAt_;
  std::unique_ptr<ProductDataFile> file_;
  std::optional<ReferenceCurve> reference_;
  EarlyWarnings warnings_;
  // Per tube, as the plan stood at the start: its replicate group (empty when it has no
  // twin) and whether it is a negative control or blank.
  std::array<QString, kPlanRows> groups_;
  std::array<bool, kPlanRows> negativeControls_{};
};

// The acquisition's own onset scan: the first fall below the threshold between two readings
// from reading 14 on, interpolated; no value with 15 readings or fewer, a zero baseline or no
// crossing before the last reading. Lost readings are stepped over as in every onset scan
// (kinetics/ReadingGaps.h): no value when the crossing lies in a longer gap.
std::optional<int> LiveOnset(const std::vector<int>& readings, double thresholdPercent, int intervalSeconds,
                             const std::vector<int>& lost = {});

}  // namespace tubalyx
