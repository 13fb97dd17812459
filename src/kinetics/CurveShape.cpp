#include "kinetics/CurveShape.h"

#include "kinetics/AssayItems.h"
#include "kinetics/OnsetTime.h"
#include "kinetics/ReadingGaps.h"

namespace tubalyx {

namespace {
constexpr int kChordStart = 30;

// Reading i in percent of the baseline; a reading lost in a longer gap reads as a missing one.
double Percent(const Readings& readings, int i, double yav) {
  return 100.0 * MeasuredReading(readings, i).value_or(0) / yav;
}

bool FellBelow94Within(const Readings& readings, int lastReading, double yav) {
  return Percent(readings, lastReading, yav) < 94;
}

// A chord point that was never measured gives no sag (the abnormal-curve check does not fire).
bool ChordMeasured(const Readings& readings, std::initializer_list<int> points) {
  for (int i : points)
    if (!MeasuredReading(readings, i)) return false;
  return true;
}
}  // namespace

double LastRatio(const Readings& readings, Diagnostics& diagnostics) {
  if (readings.at(16) <= 0) return 1.0;
  const std::optional<double> baseline = MeasuredBaseline(readings);
  if (!baseline) return 1.0;  // the baseline was lost: nothing to compare with
  const double yav = *baseline;
  if (yav <= 0) {
    diagnostics.note(QStringLiteral("if yav>0 then y:=Dtmp[i]/yav"));
    return 1.0;
  }
  // The last reading that was measured.
  return readings.at(LastMeasuredAtOrBefore(readings.lost(), readings.count())) / yav;
}

double LastRatio(const QString& readingString, Diagnostics& diagnostics) {
  return LastRatio(Readings::parse(readingString), diagnostics);
}

double CurveSag(const Readings& readings, const QString& item, Diagnostics& diagnostics) {
  const TubeOnset onset94 = FindTubeOnset(readings, 94, diagnostics);
  const int t94 = onset94.seconds;
  if (readings.at(kChordStart) <= 0) return kSagNotComputed;
  const std::optional<double> baseline = MeasuredBaseline(readings);
  if (!baseline) return kSagNotComputed;
  const double yav = *baseline;
  if (yav <= 0) {
    diagnostics.note(QStringLiteral("if yav<>0 then fx_1:=100*Dtmp[x0]/yav"));
    return kSagNotComputed;
  }
  const int k = t94 / 10;
  if (k <= kChordStart) return kSagNotComputed;  // no chord before reading 30
  const int x0 = (k + kChordStart) / 2;
  if (onset94.state == OnsetState::InGap || !ChordMeasured(readings, {x0, kChordStart, k})) return kSagNotComputed;
  const double fx = Percent(readings, x0, yav);
  const double f30 = Percent(readings, kChordStart, yav);
  const double fk = Percent(readings, k, yav);
  // For odd k the factor k - x0 exceeds x0 - 30 by one; stored sags were computed this way.
  const double chord = f30 + (k - x0) * (fk - f30) / (k - kChordStart);
  if (item.contains(kGlucanWord) && FellBelow94Within(readings, 360, yav)) return chord - fx;
  if (item.contains(kEndotoxinWord) && FellBelow94Within(readings, 450, yav)) return chord - fx;
  return kSagNotComputed;
}

double CurveSag(const QString& readingString, const QString& item, Diagnostics& diagnostics) {
  return CurveSag(Readings::parse(readingString), item, diagnostics);
}

}  // namespace tubalyx

