#pragma once
// A product standard curve in log-log form: lg T = a + b lg C (+ c (lg C)^2), with its
// correlation and the concentration range of the standards it was fitted to.
#include <QString>

namespace tubalyx {

enum class CurveKind { Linear, Quadratic };

struct StandardCurve {
  CurveKind kind = CurveKind::Linear;
  double a = 0, b = 0, c = 0;
  double r = 0;
  double cmin = 0.01, cmax = 0.12;  // the range when no valid standard exists

  // lg T at a concentration; callers pass C > 0.
  double lgTime(double concentration) const;
};

// Equation texts with 4 decimals: "LgTg=2.8785-0.3333LgC", "LgTg=2.9165-0.2133LgC+0.0188(LgC)^2";
// a curve read from a file is marked "**LgTg=...".
QString EquationText(const StandardCurve& curve, bool fromFile = false, int decimals = 4);
QString CorrelationText(double r);

// The reference-curve labels of the acquisition window (3 decimals):
// equation, and " r=-0.999, 浓度0.005--5, 95%" from the file's texts of Cmin, Cmax, threshold.
QString AcquisitionEquationText(const StandardCurve& curve);
QString AcquisitionRangeText(double r, const QString& cminText, const QString& cmaxText,
                             const QString& thresholdText);

}  // namespace tubalyx
