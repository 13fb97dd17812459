/*
 * Turns a mean onset time or a mean optical density into a concentration text, using the curve the
 * curve store holds for the item, the lot, and the threshold or read time. Endotoxin results are
 * scaled by the endotoxin factor setting. Any other item counts as glucan and is scaled by 1000
 * and the instrument factor. A missing curve or a result that is not finite gives kNoCurveResult,
 * and degenerate curves leave a line in the diagnostics. AbnormalCurve combines the sag of three
 * reading series with the concentrations at the 85 and 94 percent thresholds.
 */
#include "kinetics/ClinicalConcentration.h"

#include <cmath>
#include <limits>

#include "kinetics/AssayItems.h"
#include "kinetics/CurveShape.h"
#include "kinetics/NumberText.h"
#include "kinetics/OnsetTime.h"

namespace tubalyx {

namespace {

const QString kEndotoxinUnit = QStringLiteral("EU/mL");
const QString kGlucanUnit = QStringLiteral("pg/mL");
// Below these limits an OD result is written as "<" followed by the limit times the dilution.
constexpr double kEndotoxinOdLower = 0.0025;
constexpr double kGlucanOdLower = 5;
constexpr double kAbnormalRatio = 4;

bool IsEndotoxin(const QString& item) { return item.contains(kEndotoxinWord); }

// Empty or unreadable text gives the fallback, so a blank dilution counts as 1.
double NumberOr(const QString& text, double fallback) {
  return ParseDecimal(text).value_or(fallback);
}

// The root of a + b*x + c*x^2 = lg T on the falling side of the curve; past the curve's
// extremum (no real root) the extremum itself. Degenerate curves log `line` and give root 0.
struct RootLines {
  QString linear;
  QString noRealRoot;
};

// Solves c*x^2 + b*x + (a - lg T) = 0 and takes the root with minus the square root. Example: a=2,
// b=-2, c=0.5 and T=10 give a constant term of 1, a discriminant of 2 and a root of (2 - 1.414)/1
// = 0.586. A negative discriminant returns the vertex -b/2c. When c = 0, the result is 0 with a
// note, whatever the discriminant.
double KineticRoot(const ClinicalCurve& curve, double meanTime, const RootLines& lines,
                   Diagnostics& diagnostics) {
  const double a2 = curve.c, b = curve.b;
  const double c0 = curve.a - std::log10(meanTime);
  const double d = b * b - 4 * a2 * c0;
  if (d >= 0) {
    if (a2 != 0) return (-b - std::sqrt(d)) / (2 * a2);
    diagnostics.note(lines.linear);
    return 0;
  }
  if (a2 != 0) return -b / (2 * a2);
  diagnostics.note(lines.noRealRoot);
  return 0;
}

// A concentration that overflowed (absurd coefficients or times) is no result, never "inf".
bool Reportable(double value, const QString& what, Diagnostics& diagnostics) {
  if (std::isfinite(value)) return true;
  diagnostics.note(what + QStringLiteral(": concentration out of range"));
  return false;
}

}  // namespace

double ClinicalConcentration::endotoxinFactor() const {
  return NumberOr(settings_.endotoxinFactor(), 1);
}

double ClinicalConcentration::glucanDefaultFactor() const {
  return NumberOr(settings_.glucanFactor(), 1);
}

QString ClinicalConcentration::KineticConc(int thresholdPercent, const QString& dilution,
                                           const QString& item, double meanTime,
                                           const QString& lot, const QString& instrument,
                                           int tube) const {
  const CurveLookup found = curves_.find(item, lot, thresholdPercent);
  if (!found.found() || found.curve.isEmpty()) return kNoCurveResult;
  ClinicalCurve curve = found.curve;
  // A NaN time fails this test as well.
  if (!(meanTime > 0)) {
    diagnostics_.note(QStringLiteral("if T1>0 then c:=c-Log10(T1)"));
    meanTime = 1;  // lg 1 = 0: the constant term stays as it is
  }
  const double x = KineticRoot(curve, meanTime,
                               {QStringLiteral("if a<>0 then Root:=(-b-sqrt(d))/(2*a)"),
                                QStringLiteral("if a<>0 then Root:=(-b)/(2*a)")},
                               diagnostics_);
  const double d = NumberOr(dilution, 1);
  // The root is a lg concentration: 0.586 becomes about 3.85 before the dilution and the factor
  // are applied.
  const double c = std::pow(10.0, x);
  if (IsEndotoxin(item)) {
    const double value = d * c * endotoxinFactor();
    if (!Reportable(value, QStringLiteral("KineticConc"), diagnostics_)) return kNoCurveResult;
    return FormatFixed(value, 4, 8) + QLatin1Char(' ') + kEndotoxinUnit;
  }
  const double value = 1000 * d * c * InstrumentFactor(instrument, tube);
  if (!Reportable(value, QStringLiteral("KineticConc"), diagnostics_)) return kNoCurveResult;
  return FormatFixed(value, 1, 8) + QLatin1Char(' ') + kGlucanUnit;
}

ODConcResult ClinicalConcentration::ODConc(const QString& dilution, const QString& item,
                                           const QString& lot, double readTime, double meanOD,
                                           const QString& instrument, int tube) const {
  const CurveLookup found = curves_.find(item, lot, readTime);
  ODConcResult result;
  // curveFound follows the lookup alone, so a curve that is found but empty reports true alongside
  // the no-curve text.
  result.curveFound = found.found();
  if (!found.found() || found.curve.isEmpty()) {
    result.text = kNoCurveResult;
    return result;
  }
  double x = 0;
  if (found.curve.b != 0)
    x = (meanOD - found.curve.a) / found.curve.b;
  else
    diagnostics_.note(QStringLiteral("if b<>0 then Root:=(T_OD-c)/b"));
  // A negative or NaN OD root becomes 0, which then falls under the lower limit.
  if (!(x >= 0)) x = 0;
  const double d = NumberOr(dilution, 1);
  QString text;
  QString unit;
  if (IsEndotoxin(item)) {
    unit = kEndotoxinUnit;
    x *= endotoxinFactor();
    // The limit is compared with the undiluted value. Example: dilution 2, factor 1 and x 0.001
    // give "<" with 0.005.
    text = x < kEndotoxinOdLower ? QLatin1Char('<') + FormatGeneral(kEndotoxinOdLower * d)
                                 : FormatFixed(d * x, 4, 8);
  } else {
    unit = kGlucanUnit;
    x = 1000 * x * InstrumentFactor(instrument, tube);
    text = x < kGlucanOdLower ? QLatin1Char('<') + FormatGeneral(kGlucanOdLower * d)
                              : FormatFixed(d * x, 1, 8);
  }
  if (!Reportable(d * x, QStringLiteral("ODConc"), diagnostics_)) {
    result.text = kNoCurveResult;
    return result;
  }
  result.text = text + QLatin1Char(' ') + unit;
  return result;
}

QString ClinicalConcentration::ExpVlaue_mini(int thresholdPercent, double meanTime,
                                             const QString& item, const QString& lot) const {
  const CurveLookup found = curves_.find(item, lot, thresholdPercent);
  if (!found.found() || found.curve.isEmpty()) return kNoCurveResult;
  // Unlike KineticConc, there is no fallback to T = 1, and the result carries neither dilution nor
  // factor.
  if (!(meanTime > 0)) return kNoCurveResult;  // no logarithm: the check stays unchanged
  const double x = KineticRoot(found.curve, meanTime,
                               {QStringLiteral("if a<>0 then Root:=(-b-sqrt(d))/(2*a)"),
                                QStringLiteral(" if a<>0 then Root:=(-b)/(2*a)")},
                               diagnostics_);
  const double c = std::pow(10.0, x);
  if (!Reportable(c, QStringLiteral("ExpVlaue_mini"), diagnostics_)) return kNoCurveResult;
  return FormatFixed(c, 4, 8);
}

double ClinicalConcentration::InstrumentFactor(const QString& instrument, int tube) const {
  const QString& identity = settings_.instrumentIdentity();
  // A linked pair without a well-count marker: every tube counts as the main instrument's.
  int mainWells = std::numeric_limits<int>::max();
  // Later markers in the list win: an identity carrying both -32- and -96- gives 96.
  for (int wells : {16, 32, 64, 96})
    if (identity.contains(QStringLiteral("-%1-").arg(wells))) mainWells = wells;
  const bool linked = identity.contains(QStringLiteral("联"));
  double factor = 0;
  // Each factor line that names this instrument and fits the tube's side overrides the one before
  // it; the number stands before '@'. Example: a linked identity with -32-, tube 40 and a matching
  // 副机 line starting "1.2@" give 1.2.
  for (int i = 0; i < 3; ++i) {
    const QString& line = settings_.instrumentFactorLine(i);
    if (instrument.isEmpty() || !line.contains(instrument)) continue;
    const bool applies = !linked ||
                         (line.contains(QStringLiteral("主机")) && tube <= mainWells) ||
                         (line.contains(QStringLiteral("副机")) && tube > mainWells);
    if (!applies) continue;
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    // A line without '@', or with no number before it, gives 1 rather than the default factor.
    factor = NumberOr(at < 0 ? QString() : line.left(at), 1);
  }
  // When no line applied, or the applying line reads 0, the glucan default factor is used.
  return factor == 0 ? glucanDefaultFactor() : factor;
}

bool ClinicalConcentration::AbnormalCurve(const Readings& s1, const Readings& s2,
                                          const Readings& s3, const QString& item,
                                          const QString& lot) const {
  bool abnormal = false;
  for (const Readings* s : {&s1, &s2, &s3}) {
    const double sag = CurveSag(*s, item, diagnostics_);
    // A glucan curve is abnormal when any series sags above 0.05, an endotoxin curve when any
    // series has a sag above -0.05.
    if (item.contains(kGlucanWord) && sag > 0.05) abnormal = true;
    if (IsEndotoxin(item) && sag > -0.05) abnormal = true;
  }
  const auto concentrationAt = [&](int percent) {
    // A concentration text that does not read as a number counts as 1.
    return NumberOr(ExpVlaue_mini(percent, E_Time(percent, s1, s2, s3, diagnostics_), item, lot), 1);
  };
  const double c85 = concentrationAt(85);
  if (c85 > 0) {
    // Example: 0.5 at 85 percent and 2.5 at 94 percent give a ratio of 5, which is above 4, so the
    // curve is abnormal.
    if (concentrationAt(94) / c85 > kAbnormalRatio) abnormal = true;
  } else {
    diagnostics_.note(QStringLiteral("if StrToFloatDef(ExpVlaue_mini(85,E_Time(85)),1)<>0"));
  }
  return abnormal;
}

}  // namespace tubalyx
