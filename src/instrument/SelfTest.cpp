/*
 * Turns self-test answers into one text cell per well. Each cycle reads the temperature and
 * readings, averages each well's positive readings over the baseline cycles, then tracks the
 * largest and smallest per-mille deviation from that baseline. flaggedWells() lists wells whose
 * extremes pass the limit; start() resets counts, temperatures and cells.
 */
#include "instrument/SelfTest.h"

#include <cmath>

namespace tubalyx {

namespace {

QString Label(int k) { return QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')); }

}  // namespace

QString DeviationText(double perMille) {
  // A zero or non-finite deviation shows as "0".
  if (perMille == 0 || !std::isfinite(perMille)) return QStringLiteral("0");
  const double magnitude = std::abs(perMille);
  int exponent = int(std::floor(std::log10(magnitude)));
  double digit = std::round(magnitude / std::pow(10.0, exponent));
  // One significant digit: 0.096 gives exponent -2 and digit round(9.6)=10, so it becomes digit 1,
  // exponent -1, shown as "0.1".
  if (digit >= 10) {
    digit = 1;
    ++exponent;
  }
  const QString sign = perMille < 0 ? QStringLiteral("-") : QString();
  // Large or tiny values use the E form: 123 gives exponent 2 and digit 1, so "1E2"; 0.000003
  // gives "3E-6".
  if (exponent >= 1 || magnitude < 0.00001) return sign + QString::number(int(digit)) + 'E' + QString::number(exponent);
  // Otherwise fixed notation with -exponent decimals: 0.047 rounds to 5 at exponent -2, shown as
  // "0.05".
  return sign + QString::number(digit * std::pow(10.0, exponent), 'f', std::max(0, -exponent));
}

WellReadings SelfTestReadings(const QString& readingsAnswer) {
  // A damaged answer could put readings into the wrong wells: its cycle counts as missing.
  const std::optional<ReadingsAnswer> answer = ParseReadings(readingsAnswer);
  // An all-zero array makes applyReading clear every cell for that cycle.
  return answer ? answer->readings : WellReadings{};
}

void SelfTest::start() {
  cycles_ = 0;
  temperatures_.clear();
  temperatureText_.clear();
  for (int k = 1; k <= kWellCount; ++k) {
    wells_[size_t(k - 1)] = {};
    wells_[size_t(k - 1)].cell = QStringLiteral("(%1)").arg(k);
  }
}

// Elapsed time is cycles times the interval, e.g. 12 cycles at 5 s gives "60s".
QString SelfTest::timeText() const { return QString::number(cycles_ * intervalSeconds_) + QLatin1Char('s'); }

void SelfTest::applyAnswers(const QString& temperatureAnswer, const QString& readingsAnswer) {
  const QString digits = TemperatureDigits(temperatureAnswer);
  temperatureText_ = TemperatureText(temperatureAnswer) + QStringLiteral("℃");
  ++cycles_;
  // Empty digits convert to 0.
  temperatures_.push_back(digits.toInt());
  const WellReadings readings = SelfTestReadings(readingsAnswer);
  for (int k = 1; k <= kWellCount; ++k) applyReading(k, readings[size_t(k - 1)]);
}

void SelfTest::applyReading(int k, int reading) {
  SelfTestWell& w = wells_[size_t(k - 1)];
  // A zero reading adds nothing to the sum and is not counted, so the baseline is the mean of the
  // positive readings only.
  if (cycles_ >= kBaselineFirstCycle && cycles_ <= kBaselineLastCycle) {
    w.baselineSum += reading;
    if (reading > 0) ++w.baselineReadings;
    // The mean of the readings that came: a lost answer must not pull the baseline down.
    if (cycles_ == kBaselineLastCycle && w.baselineReadings > 0) w.baseline = w.baselineSum / w.baselineReadings;
  }
  if (reading <= 0) {
    w.cell.clear();
    return;
  }
  // During the baseline cycles, or when no baseline formed, the cell shows the raw reading.
  if (cycles_ <= kBaselineLastCycle || w.baseline <= 0) {
    w.cell = Label(k) + QStringLiteral(": ") + QString::number(reading);
    return;
  }
  // Per-mille deviation: reading 1050 against baseline 1000 gives 50, shown as "5E1".
  const double d = double(reading - w.baseline) / w.baseline * 1000.0;
  if (d > w.largest) w.largest = d;
  if (d < w.smallest) w.smallest = d;
  w.cell = Label(k) + QStringLiteral(": ") + QString::number(w.baseline) + QLatin1Char(',') + DeviationText(w.largest) +
           QLatin1Char(',') + DeviationText(w.smallest);
}

QStringList SelfTest::cells() const {
  QStringList cells;
  for (const SelfTestWell& w : wells_) cells << w.cell;
  return cells;
}

std::vector<int> SelfTest::flaggedWells() const {
  std::vector<int> flagged;
  for (int k = 1; k <= kWellCount; ++k) {
    const SelfTestWell& w = wells_[size_t(k - 1)];
    if (w.largest > kFlagLimitPerMille || w.smallest < -kFlagLimitPerMille) flagged.push_back(k);
  }
  return flagged;
}

}  // namespace tubalyx
