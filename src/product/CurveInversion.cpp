#include "product/CurveInversion.h"

#include <cmath>

#include "kinetics/NumberText.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr double kFlat = 1e-6;

enum class RootStatus { Value, Flat, NoRealRoot };

struct Root {
  RootStatus status;
  double concentration = 0;
};

enum class Flatness { NearZero, ExactZero };

// `strictDiscriminant`: the analysis window needs D > 0, the acquisition accepts D = 0.
// `flatness`: the analysis treats |c| < 1e-6 as no parabola; the acquisition only c = 0.
Root FallingRoot(const StandardCurve& curve, double lgT, bool strictDiscriminant, Flatness flatness) {
  if (curve.kind == CurveKind::Linear) {
    if (std::fabs(curve.b) < kFlat) return {RootStatus::Flat};
    return {RootStatus::Value, std::pow(10.0, (lgT - curve.a) / curve.b)};
  }
  if (flatness == Flatness::ExactZero ? curve.c == 0 : std::fabs(curve.c) < kFlat) return {RootStatus::Flat};
  const double constant = curve.a - lgT;
  const double d = curve.b * curve.b - 4 * curve.c * constant;
  if (strictDiscriminant ? !(d > 0) : !(d >= 0)) return {RootStatus::NoRealRoot};
  // (−b − √D) / 2c, written so that a small c does not cancel −b against √D.
  const double root = curve.b < 0 ? 2 * constant / (std::sqrt(d) - curve.b) : (-std::sqrt(d) - curve.b) / (2 * curve.c);
  return {RootStatus::Value, std::pow(10.0, root)};
}

bool UsableTime(double onsetSeconds, const char* where) {
  if (onsetSeconds > 0 && std::isfinite(onsetSeconds)) return true;
  AppendErrorLine(QStringLiteral("%1: onset %2 s has no logarithm, no concentration")
                      .arg(where, FormatGeneral(onsetSeconds)));
  return false;
}

}  // namespace

Inversion InvertForAnalysis(const StandardCurve& curve, double onsetSeconds) {
  if (!UsableTime(onsetSeconds, "InvertForAnalysis")) return {std::nullopt, kDivisionByZeroMark};
  const Root root = FallingRoot(curve, std::log10(onsetSeconds), true, Flatness::NearZero);
  if (root.status == RootStatus::Flat) return {std::nullopt, kDivisionByZeroMark};
  // A concentration too large or too small for a number lies beyond the curve as well.
  if (root.status == RootStatus::NoRealRoot || !std::isfinite(root.concentration))
    return {std::nullopt, kOutOfRangeMark};
  return {root.concentration, FormatFixed(root.concentration, 5)};
}

std::optional<QString> InvertForAcquisition(const StandardCurve& curve, double onsetSeconds,
                                            QString* message) {
  if (curve.kind != CurveKind::Quadratic || !(onsetSeconds > 0)) return std::nullopt;
  const Root root = FallingRoot(curve, std::log10(onsetSeconds), false, Flatness::ExactZero);
  if (root.status == RootStatus::Flat && message) *message = QStringLiteral("异常的被零除！");
  if (root.status != RootStatus::Value || !std::isfinite(root.concentration)) return std::nullopt;
  return FormatFixed(root.concentration, 3);
}

}  // namespace tubalyx
