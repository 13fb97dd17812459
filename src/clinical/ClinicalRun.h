#pragma once
// A clinical acquisition run without its window: the per-well reading tables grown by one
// corrected reading per measurement cycle, tubes pulled and inserted, the samples of the tube
// table with their live results, and each sample stored when its own measuring time is over.
// The window calls start() when "开  始" is pressed; the acquisition session then drives the
// run through its RunClient side (interval tick, cycles, lost slots, the end).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "clinical/Judging.h"
#include "clinical/RunLength.h"
#include "clinical/WellReadingTable.h"
#include "instrument/EarlyWarnings.h"
#include "instrument/MeasurementCycle.h"
#include "instrument/RunClient.h"
#include "kinetics/Readings.h"

namespace tubalyx {

class Clock;
class Prompter;
class TubeTable;

// A sample of the tube table as the evaluation and the store see it.
struct RunSample {
  int firstRow = 0;
  // Tube number, 姓名 … 检验员, 序号, 仪器序列号, 接收者, 接收时间, 样本状态, 诊断.
  QStringList record;
  std::array<Readings, 3> tubes;  // reading strings of its tubes (lost slots marked); empty when absent
  std::array<int, 3> wells{};     // the well of each tube
  int tubeCount = 0;
};

// The result cell of a sample that waits for the instrument to come back, and what a live
// result computed before the instrument went says meanwhile.
inline const QString kWaitingText = QStringLiteral("仪器未连接");
inline const QString kProvisionalNote = QStringLiteral("暂定，仪器未连接");

// What a judged sample shows in the table: its 实测值, with the readings' state beside a
// result that stands on readings with gaps.
QString ShownResult(const SampleResult& result);

// Judges and keeps samples (the evaluation and its storage).
class SampleJudge {
 public:
  virtual ~SampleJudge() = default;
  // The result shown while the sample is measured.
  virtual SampleResult liveResult(const RunSample& sample) = 0;
  // Evaluates and stores the sample; returns its result.
  virtual SampleResult store(const RunSample& sample) = 0;
  // Keeps the early warnings raised at a tick with the run.
  virtual void keepWarnings(const QList<EarlyWarning>& raised) { (void)raised; }
};

class ClinicalRun final : public RunClient {
 public:
  // Operation-log entries carry `operatorName` (the logged-in user).
  ClinicalRun(TubeTable& table, SampleJudge& judge, const Clock& clock, Prompter& prompter,
              QString operatorName);

  // Empties every well, takes the start time, sets offsets and the cycle count to 0.
  void start();
  const QDateTime& startedAt() const { return startedAt_; }
  bool running() const { return running_; }

  // The session's side.
  void runBegins() override;
  // The stop rule: the shortest well has run its full time, or every sample has been stored
  // and the shortest well is past the glucan time.
  bool timeIsUp() const override;
  void tickPass() override { samplePass(); }
  // A complete measurement cycle: temperature, tube changes and one reading per occupied well.
  void cycleCompleted(const CycleData& cycle) override;
  // A lost slot takes its place in every well with readings at once, so the wells (and the
  // stop rule with them) keep to the run's clock while the instrument is away.
  void slotLost() override;
  // "真的要停止数据采集吗? ", logged as "点击采集停止！" on Yes.
  bool confirmStop() override;
  // The last sample pass; at time-up "采集时间到！" is logged and told.
  void runEnds(RunEnd why) override;
  void linkChanged(bool up) override;
  bool waitingForInstrument() const { return waiting_; }

  const WellReadingTable& well(int w) const { return wells_[w - 1]; }
  // The well's sample has been stored and its tube not pulled since.
  bool stored(int w) const { return w >= 1 && w <= kWellCount && stored_[w - 1]; }
  int readingCount(int w) const { return w >= 1 && w <= kWellCount ? wells_[w - 1].count() : 0; }
  std::array<int, kWellCount> readingCounts() const;
  int cycleCount() const { return cycleCount_; }
  // The three-digit temperature text of every completed cycle (index 0 = cycle 1).
  const QStringList& temperatures() const { return temperatures_; }
  const QList<int>& answerLengths() const { return answerLengths_; }
  // "37.2" for the last cycle; empty before the first.
  QString temperatureText() const;
  // Q · 10 s as "hh:mm:ss".
  QString elapsedText() const;

  // The samples of the tube table in table order, with their tubes' readings.
  QList<RunSample> samples() const;
  // Builds the samples and gives each its live result, or stores it when its time is over;
  // then looks at the samples' tubes for early warnings.
  void samplePass();

  // The run's early warnings; the laboratory's split limit is set before the start.
  EarlyWarnings& warnings() { return warnings_; }
  const EarlyWarnings& warnings() const { return warnings_; }

 private:
  RunSample sampleAt(int row, int* nextRow) const;
  // The sample's live or stored result, when it got one at this pass.
  std::optional<SampleResult> judge(const RunSample& sample);
  void watchTubes(const QList<RunSample>& samples, const std::vector<bool>& watched,
                  const std::vector<std::optional<SampleResult>>& results);
  void logWarnings(const QList<EarlyWarning>& raised) const;
  void clearStored(const RunSample& sample, int rows);

  TubeTable& table_;
  SampleJudge& judge_;
  const Clock& clock_;
  Prompter& prompter_;
  QString operatorName_;
  std::array<WellReadingTable, kWellCount> wells_;
  std::array<bool, kWellCount> stored_{};
  QStringList temperatures_;
  QList<int> answerLengths_;
  int cycleCount_ = 0;
  QDateTime startedAt_;
  bool running_ = false;
  bool waiting_ = false;
  EarlyWarnings warnings_;
};

// Seconds as "hh:mm:ss".
QString ElapsedText(int seconds);

}  // namespace tubalyx
