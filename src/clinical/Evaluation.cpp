#include "clinical/Evaluation.h"

#include <map>

#include "clinical/RunLength.h"
#include "kinetics/AssayItems.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/ClinicalRange.h"
#include "kinetics/Dilution.h"
#include "kinetics/NumberText.h"
#include "kinetics/OnsetTime.h"
#include "kinetics/OpticalDensity.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kThresholds[] = {94, 90, 85};
// Above these concentrations per unit of dilution a sample is suspected of an abnormal curve.
constexpr double kLipoSuspicion = 0.0053;
constexpr double kGlucanSuspicion = 10.5;
constexpr double kAbnormalRatio = 4;
// The unit part of a kinetic result (" EU/mL", " pg/mL").
constexpr int kUnitLength = 6;

bool IsLipo(const QString& item) { return item.contains(kEndotoxinWord); }
bool IsGlucan(const QString& item) { return item.contains(kGlucanItem); }

struct AtThreshold {
  int meanTime = 0;
  QString cv;
  QString concentration;  // with its unit, or "Error!"
  QString bare;           // the number alone
};

int JudgingThreshold(bool abnormal, const SampleInput& s) {
  if (abnormal) return 85;
  const bool serumGlucan = s.sampleKind == QStringLiteral("血清") && IsGlucan(s.item);
  const bool otherLipo = s.sampleKind == QStringLiteral("其它") && IsLipo(s.item);
  return serumGlucan || otherLipo ? 94 : 90;
}

}  // namespace

SampleResult Evaluation::evaluate(const SampleInput& s) const {
  // Every value and bound is multiplied by the dilution: a refused one gives no result at all.
  if (!ParseDilution(s.dilution)) {
    AppendErrorLine(QStringLiteral("稀释倍数无效：") + s.dilution);
    return {QString(), kBadDilutionResult, QString(), 0};
  }
  const auto& [s1, s2, s3] = s.tubes;
  const double odTime = IsLipo(s.item) ? kRunSeconds : kGlucanSeconds;
  const ReplicateODs od = MeanOD(s1, s2, s3, odTime);
  const ODConcResult odResult =
      concentration_.ODConc(s.dilution, s.item, s.lot, odTime, od.mean, instrumentNumber_, s.tube);

  std::map<int, AtThreshold> at;
  for (int p : kThresholds) {
    const ReplicateTimes times = MeanTime(s1, s2, s3, p);
    AtThreshold& r = at[p];
    r.meanTime = times.mean;
    r.cv = TimeCoeff(times.t1, times.t2, times.t3, times.mean);
    r.concentration =
        concentration_.KineticConc(p, s.dilution, s.item, times.mean, s.lot, instrumentNumber_, s.tube);
    r.bare = r.concentration.chopped(std::min<qsizetype>(kUnitLength, r.concentration.size()));
  }

  const double d = RangeDilution(s.dilution);
  const double c94 = ParseDecimal(at[94].bare).value_or(0);
  const bool suspicious = (IsLipo(s.item) && c94 / d > kLipoSuspicion) ||
                          (s.item.contains(QStringLiteral("真菌")) && c94 / d > kGlucanSuspicion);
  bool abnormal = suspicious && concentration_.AbnormalCurve(s1, s2, s3, s.item, s.lot);
  const double c85 = ParseDecimal(at[85].bare).value_or(1);
  if (c85 != 0) {
    if (ParseDecimal(at[94].bare).value_or(1) / c85 > kAbnormalRatio) abnormal = true;
  } else {
    AppendErrorLine(QStringLiteral("if StrToFloatDef(s3,1)<>0"));
  }

  const int q = JudgingThreshold(abnormal, s);
  const AtThreshold& judged = at[q];
  const ClinicalRange range = RangeLimits(s.item);
  // A kinetic result that is no number (no curve) counts as 0: below the range.
  const double cq = ParseDecimal(judged.bare).value_or(0);
  SampleResult result{FormatGeneral(judged.meanTime), judged.concentration, judged.cv, q};
  if (odResult.curveFound) {
    if (cq > d * range.upper) result.measured = range.aboveText(d);
    if (cq < d * range.lower) result.measured = range.belowText(d);
    // The curve never reached the threshold within the item's time: the end-point result.
    if ((IsGlucan(s.item) && judged.meanTime >= kGlucanSeconds) || (IsLipo(s.item) && judged.meanTime >= kRunSeconds)) {
      result.meanTime = FormatFixed(od.mean, 8);
      result.cv = ODCoeff(od.od1, od.od2, od.od3, od.mean);
      result.measured = odResult.text;
    }
  } else {
    if (cq < d * range.lower)
      result.measured = range.belowText(d);
    else if (cq > d * range.upper)
      result.measured = range.aboveText(d);
    if (judged.meanTime >= kRunSeconds) result.measured = range.belowText(d);
  }
  return result;
}

}  // namespace tubalyx
