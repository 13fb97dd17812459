#pragma once
// A clinical acquisition run without its window: the per-well reading tables grown by one
// corrected reading per measurement cycle, tubes pulled and inserted, the samples of the tube
// table with their live results, and each sample stored when its own measuring time is over.
// The window calls start(), tick() every 10 s and applyCycle() after each complete cycle.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "clinical/RunLength.h"
#include "clinical/WellReadingTable.h"
#include "instrument/MeasurementCycle.h"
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
  std::array<Readings, 3> tubes;  // reading strings of its tubes; empty when absent
  int tubeCount = 0;
};

// Judges and keeps samples (the evaluation and its storage).
class SampleJudge {
 public:
  virtual ~SampleJudge() = default;
  // The 实测值 shown while the sample is measured.
  virtual QString liveResult(const RunSample& sample) = 0;
  // Evaluates and stores the sample; returns its 实测值.
  virtual QString store(const RunSample& sample) = 0;
};

class ClinicalRun {
 public:
  enum class TickOutcome { Measure, TimeUp };

  // Operation-log entries carry `operatorName` (the logged-in user).
  ClinicalRun(TubeTable& table, SampleJudge& judge, const Clock& clock, Prompter& prompter,
              QString operatorName);

  // Empties every well, takes the start time, sets offsets and the cycle count to 0.
  void start();
  const QDateTime& startedAt() const { return startedAt_; }
  bool running() const { return running_; }

  // The 10 s tick: the stop rule, else the sample pass. TimeUp means the run has just ended
  // (final pass done, "采集时间到！" logged and told); the window stops its machines.
  TickOutcome tick();
  // A complete measurement cycle: temperature, tube changes, one reading per occupied well.
  void applyCycle(const CycleData& cycle);
  // The user asks to stop: on Yes the last sample pass runs and true is returned.
  bool requestStop();

  const WellReadingTable& well(int w) const { return wells_[w - 1]; }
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
  // Builds the samples and gives each its live result, or stores it when its time is over.
  void samplePass();

 private:
  bool timeIsUp() const;
  void finish();
  RunSample sampleAt(int row, int* nextRow) const;
  void judge(const RunSample& sample);
  void clearStored(const RunSample& sample, int rows);

  TubeTable& table_;
  SampleJudge& judge_;
  const Clock& clock_;
  Prompter& prompter_;
  QString operatorName_;
  std::array<WellReadingTable, kWellCount> wells_;
  QStringList temperatures_;
  QList<int> answerLengths_;
  int cycleCount_ = 0;
  QDateTime startedAt_;
  bool running_ = false;
};

// Seconds as "hh:mm:ss".
QString ElapsedText(int seconds);

}  // namespace tubalyx
