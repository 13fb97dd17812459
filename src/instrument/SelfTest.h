#pragma once
// The instrument self-test without its window: for 30 minutes the temperature and the 128
// readings of every 10 s cycle; each well's baseline (integer mean of cycles 13 to 15) and the
// largest and smallest deviation of its later readings from it, in per mille. A well whose
// readings stray further than the stated limit either way is flagged.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "instrument/InstrumentReplies.h"

namespace tubalyx {

inline const QString kSelfTestStartedText = QStringLiteral("测试开始……");
inline const QString kSelfTestStoppedText = QStringLiteral("测试停止!");

struct SelfTestWell {
  int baselineSum = 0;
  int baselineReadings = 0;
  int baseline = 0;  // 0: none (no readings in cycles 13 to 15)
  double largest = 0, smallest = 0;  // per mille, from cycle 16 on
  QString cell;  // the grid text
};

class SelfTest {
 public:
  static constexpr int kDurationSeconds = 1800;
  static constexpr int kBaselineFirstCycle = 13;
  static constexpr int kBaselineLastCycle = 15;
  // A well whose readings move further than this from its baseline is flagged.
  static constexpr double kFlagLimitPerMille = 10;

  explicit SelfTest(int intervalSeconds = 10) : intervalSeconds_(intervalSeconds) { start(); }

  // "开始测试": every value back to 0, every cell "(k)".
  void start();
  // The interval tick's rule: the test has run its 30 minutes.
  bool timeIsUp() const { return cycles_ * intervalSeconds_ >= kDurationSeconds; }
  // The two answers of one cycle.
  void applyAnswers(const QString& temperatureAnswer, const QString& readingsAnswer);

  int cycles() const { return cycles_; }
  int intervalSeconds() const { return intervalSeconds_; }
  const std::vector<int>& temperatures() const { return temperatures_; }
  QString temperatureText() const { return temperatureText_; }  // "37.0℃"
  QString timeText() const;                                      // "1800s"
  const SelfTestWell& well(int k) const { return wells_[size_t(k - 1)]; }
  QStringList cells() const;
  // Wells (1..128) whose largest or smallest deviation passes the limit.
  std::vector<int> flaggedWells() const;

 private:
  void applyReading(int k, int reading);

  int intervalSeconds_;
  int cycles_ = 0;
  std::vector<int> temperatures_;
  QString temperatureText_;
  std::array<SelfTestWell, kWellCount> wells_{};
};

// A deviation as the grid shows it: one significant digit, exponent form from 10 on
// ("9" , "-3", "1E1", "0.4").
QString DeviationText(double perMille);
// Every reading of a readings answer, split as the measurement cycle does but taking a
// damaged answer as far as it goes (a missing reading is 0).
WellReadings SelfTestReadings(const QString& readingsAnswer);

}  // namespace tubalyx
