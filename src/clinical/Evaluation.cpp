#include "clinical/Evaluation.h"

#include "kinetics/ClinicalRange.h"
#include "kinetics/NumberText.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// Above these concentrations per unit of dilution a sample is suspected of an abnormal curve.
constexpr double kLipoSuspicion = 0.0053;
constexpr double kGlucanSuspicion = 10.5;
constexpr double kAbnormalRatio = 4;

}  // namespace

SampleResult Evaluation::evaluate(const SampleInput& s) const {
  const auto& [s1, s2, s3] = s.tubes;
  const SampleMeasures m = MeasureSample(concentration_, s, instrumentNumber_);
  const double d = RangeDilution(s.dilution);
  const double c94 = ParseDecimal(m.at.at(94).bare).value_or(0);
  const bool suspicious = (IsLipoItem(s.item) && c94 / d > kLipoSuspicion) ||
                          (s.item.contains(QStringLiteral("真菌")) && c94 / d > kGlucanSuspicion);
  bool abnormal = suspicious && concentration_.AbnormalCurve(s1, s2, s3, s.item, s.lot);
  const double c85 = ParseDecimal(m.at.at(85).bare).value_or(1);
  if (c85 != 0) {
    if (ParseDecimal(m.at.at(94).bare).value_or(1) / c85 > kAbnormalRatio) abnormal = true;
  } else {
    AppendErrorLine(QStringLiteral("if StrToFloatDef(s3,1)<>0"));
  }

  const int q = JudgingThreshold(abnormal, s.sampleKind, s.item);
  // A kinetic result that is no number (no curve) counts as 0: below the range.
  return JudgedResult(m, q, ParseDecimal(m.at.at(q).bare).value_or(0), d, s.item);
}

}  // namespace tubalyx
