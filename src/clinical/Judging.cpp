/*
 * Computes a clinical sample's measures and its judged result texts. For each judged threshold
 * (94, 90, 85), MeasureSample reads the replicate mean onset time, its coefficient and the kinetic
 * concentration, and it also reads the mean optical density at the item's read time. StateOf then
 * classifies the readings from those same onset times. JudgingThreshold picks the percent to judge
 * at. JudgedResult turns the measures at that percent into time, concentration and coefficient
 * texts, replacing the concentration with a range mark or the optical-density result where called
 * for.
 */
#include "clinical/Judging.h"

#include "clinical/RunLength.h"
#include "db/MissingReadings.h"
#include "kinetics/AssayItems.h"
#include "kinetics/ClinicalRange.h"
#include "kinetics/NumberText.h"
#include "kinetics/OnsetTime.h"
#include "log/ErrorLogDiagnostics.h"

namespace tubalyx {

namespace {

// The unit part of a kinetic result (" EU/mL", " pg/mL").
constexpr int kUnitLength = 6;

// Every judged threshold decides the result (the abnormal-curve ratio reads 94 and 85 %), so
// an onset lost in a gap at any of them leaves the sample without one. Readings that stop
// before the item's time (the instrument went and did not come back in time) must have
// crossed every threshold before they stopped.
ReadingsState StateOf(const SampleInput& s, const std::map<int, ReplicateTimes>& times) {
  // This is the number of readings the item's time requires. A counted tube with fewer readings is
  // treated as stopped.
  const int required = (IsLipoItem(s.item) ? kRunSeconds : kGlucanSeconds) / kReadingSeconds;
  bool stopped = false, lost = false;
  for (const Readings& r : s.tubes) {
    // A tube whose reading 16 is not positive is skipped entirely, so its lost readings and early
    // end never affect the state.
    if (r.at(16) <= 0) continue;
    lost = lost || r.hasLost();
    stopped = stopped || r.count() < required;
  }
  for (const auto& [p, t] : times) {
    // An onset in a gap at any single threshold makes the whole sample Missing, whatever the other
    // thresholds show.
    if (t.inGap) return ReadingsState::Missing;
    // A stopped tube matters only once the sample is no longer measuring, and then only at a
    // threshold whose times are not marked allCrossed.
    if (stopped && !s.measuring && !t.allCrossed) return ReadingsState::Missing;
  }
  // Lost readings that caught no onset leave the result standing but noted.
  return lost ? ReadingsState::WithGaps : ReadingsState::Complete;
}

}  // namespace

QString ReadingsStateText(ReadingsState state) {
  switch (state) {
    case ReadingsState::WithGaps: return kReadingsLostNote;
    case ReadingsState::Missing: return kRetestNote;
    case ReadingsState::Complete: break;
  }
  return QString();
}

bool IsLipoItem(const QString& item) { return item.contains(kEndotoxinWord); }
bool IsGlucanItem(const QString& item) { return item.contains(kGlucanItem); }

ReadingsState SampleReadingsState(const SampleInput& s) {
  std::map<int, ReplicateTimes> timesAt;
  // These are the same onset times MeasureSample computes, without the concentrations.
  for (int p : kJudgedThresholds) timesAt[p] = MeanTime(s.tubes[0], s.tubes[1], s.tubes[2], p, ErrorLogDiagnostics());
  return StateOf(s, timesAt);
}

SampleMeasures MeasureSample(const ClinicalConcentration& concentration, const SampleInput& s,
                             const QString& instrumentNumber) {
  const auto& [s1, s2, s3] = s.tubes;
  SampleMeasures m;
  const double odTime = IsLipoItem(s.item) ? kRunSeconds : kGlucanSeconds;
  // The optical density is read at the item's end time: kRunSeconds for endotoxin items,
  // kGlucanSeconds for every other item.
  m.od = MeanOD(s1, s2, s3, odTime);
  m.odResult = concentration.ODConc(s.dilution, s.item, s.lot, odTime, m.od.mean, instrumentNumber, s.tube);
  std::map<int, ReplicateTimes> timesAt;
  for (int p : kJudgedThresholds) {
    const ReplicateTimes times = MeanTime(s1, s2, s3, p, ErrorLogDiagnostics());
    timesAt[p] = times;
    // operator[] creates the entry, so m.at ends up holding exactly the three judged thresholds,
    // which later code reads with at().
    ThresholdMeasures& r = m.at[p];
    r.meanTime = times.mean;
    r.cv = TimeCoeff(times.t1, times.t2, times.t3, times.mean, ErrorLogDiagnostics());
    r.concentration = concentration.KineticConc(p, s.dilution, s.item, times.mean, s.lot, instrumentNumber, s.tube);
    // This strips the last kUnitLength characters, such as " EU/mL". std::min keeps chopped within
    // the string's size, so the 6-character "Error!" becomes empty.
    r.bare = r.concentration.chopped(std::min<qsizetype>(kUnitLength, r.concentration.size()));
  }
  m.readings = StateOf(s, timesAt);
  return m;
}

int JudgingThreshold(bool abnormal, const QString& sampleKind, const QString& item) {
  // An abnormal curve takes precedence over sample kind and item.
  if (abnormal) return 85;
  const bool serumGlucan = sampleKind == QStringLiteral("血清") && IsGlucanItem(item);
  const bool otherLipo = sampleKind == QStringLiteral("其它") && IsLipoItem(item);
  // For example, glucan in "血清" gives 94, glucan in "血浆" gives 90, and endotoxin in "其它" gives 94.
  return serumGlucan || otherLipo ? 94 : 90;
}

SampleResult JudgedResult(const SampleMeasures& m, int q, double cq, double d, const QString& item) {
  // Missing returns before any range check. Only the note is set, and q is still reported.
  if (m.readings == ReadingsState::Missing)
    return {QString(), ReadingsStateText(ReadingsState::Missing), QString(), q, ReadingsState::Missing};
  const ThresholdMeasures& judged = m.at.at(q);
  const ClinicalRange range = RangeLimits(item);
  // This starts from the kinetic texts at q. The branches below may overwrite measured, and for an
  // end-point result they also overwrite the time and the coefficient.
  SampleResult result{FormatGeneral(judged.meanTime), judged.concentration, judged.cv, q, m.readings};
  if (m.odResult.curveFound) {
    // The bounds scale with dilution. With d 2 and an upper limit of 10, a cq of 25 exceeds 20 and
    // gets the above-range text.
    if (cq > d * range.upper) result.measured = range.aboveText(d);
    if (cq < d * range.lower) result.measured = range.belowText(d);
    // The curve never reached the threshold within the item's time: the end-point result.
    if ((IsGlucanItem(item) && judged.meanTime >= kGlucanSeconds) || (IsLipoItem(item) && judged.meanTime >= kRunSeconds)) {
      result.meanTime = FormatFixed(m.od.mean, 8);
      result.cv = ODCoeff(m.od.od1, m.od.od2, m.od.od3, m.od.mean);
      result.measured = m.odResult.text;
    }
  } else {
    if (cq < d * range.lower)
      result.measured = range.belowText(d);
    else if (cq > d * range.upper)
      result.measured = range.aboveText(d);
    // With no optical-density curve, a mean time at or past kRunSeconds forces the below-range
    // text for either item.
    if (judged.meanTime >= kRunSeconds) result.measured = range.belowText(d);
  }
  return result;
}

}  // namespace tubalyx
