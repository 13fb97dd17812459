/*
 * Evaluates a log-log standard curve and builds its equation, correlation and acquisition-window
 * labels; the acquisition equation is EquationText at three decimals.
 */
#include "product/StandardCurve.h"

#include <cmath>

#include "kinetics/NumberText.h"

namespace tubalyx {

double StandardCurve::lgTime(double concentration) const {
  const double x = std::log10(concentration);
  // A linear curve ignores c, so a leftover quadratic term never affects it.
  return kind == CurveKind::Quadratic ? a + b * x + c * x * x : a + b * x;
}

QString EquationText(const StandardCurve& curve, bool fromFile, int decimals) {
  // Only a positive coefficient gets an explicit "+"; a negative one carries the minus from its
  // formatting, as in "-0.3333LgC".
  const auto signed_ = [decimals](double v) {
    return (v > 0 ? QStringLiteral("+") : QString()) + FormatFixed(v, decimals);
  };
  QString text = (fromFile ? QStringLiteral("**LgTg=") : QStringLiteral("LgTg=")) +
                 FormatFixed(curve.a, decimals) + signed_(curve.b) + QStringLiteral("LgC");
  if (curve.kind == CurveKind::Quadratic) text += signed_(curve.c) + QStringLiteral("(LgC)^2");
  return text;
}

QString CorrelationText(double r) { return FormatFixed(r, 4); }

QString AcquisitionEquationText(const StandardCurve& curve) { return EquationText(curve, false, 3); }

QString AcquisitionRangeText(double r, const QString& cminText, const QString& cmaxText,
                             const QString& thresholdText) {
  return QStringLiteral(" r=") + FormatFixed(r, 3) + QStringLiteral(", 浓度") + cminText +
         QStringLiteral("--") + cmaxText + QStringLiteral(", ") + thresholdText + QLatin1Char('%');
}

}  // namespace tubalyx
