/*
 * Fits y on x by least squares, as a straight line from centred sums or as a parabola from 3x3
 * normal equations of power sums. Both fits check first that x and y have equal length, then that
 * there are enough distinct x values. Any failure gives no value and one note on the diagnostics.
 * Correlations that come out non-finite are reported as 0 with a note.
 */
#include "product/Regression.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace tubalyx {

namespace {

// Correlation from centred sums; a spread of zero (all y equal) has no correlation: 0.
double Correlation(double qxy, double qxx, double qyy, const char* fit, Diagnostics& diagnostics) {
  // When qyy is 0 (all y equal) the division gives NaN or infinity, which the finiteness test
  // turns into 0.
  const double r = qxy / (std::sqrt(qxx) * std::sqrt(qyy));
  if (std::isfinite(r)) return r;
  diagnostics.note(QStringLiteral("%1: correlation undefined, shown as 0").arg(fit));
  return 0;
}

// A line needs two different x, a parabola three; fewer leave the normal equations singular
// (up to rounding, which would otherwise produce huge meaningless coefficients).
bool HasDistinctX(std::span<const double> x, std::size_t needed) {
  std::vector<double> sorted(x.begin(), x.end());
  std::sort(sorted.begin(), sorted.end());
  // Neighbouring sorted values count as distinct only when their gap exceeds 1e-12·(|x|+1). For x
  // = {1, 1, 2} that is 2 distinct values: enough for a line, not for a parabola.
  std::size_t distinct = sorted.empty() ? 0 : 1;
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i] - sorted[i - 1] > 1e-12 * (std::fabs(sorted[i]) + 1)) ++distinct;
  return distinct >= needed;
}

// Pairs are read by index: a shorter y would be read past its end.
bool SameLength(std::span<const double> x, std::span<const double> y, const char* fit, Diagnostics& diagnostics) {
  if (x.size() == y.size()) return true;
  diagnostics.note(QStringLiteral("%1: %2 concentrations but %3 onset times, no curve").arg(fit).arg(x.size()).arg(y.size()));
  return false;
}

using Row = std::array<double, 4>;

// Solves the 3x3 system in place; false when a pivot is zero or the result not finite.
bool SolveNormalEquations(std::array<Row, 3>& m, std::array<double, 3>& solution) {
  // Forward elimination runs over columns 0 and 1, each time swapping up the row with the largest
  // absolute entry. Column 3 is the right-hand side and is carried along.
  for (int k = 0; k < 2; ++k) {
    int pivot = k;
    for (int i = k + 1; i < 3; ++i)
      if (std::fabs(m[i][k]) > std::fabs(m[pivot][k])) pivot = i;
    std::swap(m[k], m[pivot]);
    if (m[k][k] == 0) return false;
    for (int i = k + 1; i < 3; ++i) {
      const double factor = m[i][k] / m[k][k];
      for (int j = k; j < 4; ++j) m[i][j] -= factor * m[k][j];
    }
  }
  // The last pivot gets no swap, so it is checked for zero separately before back substitution.
  if (m[2][2] == 0) return false;
  // Back substitution from row 2 up, using the solutions already found for the later unknowns.
  for (int i = 2; i >= 0; --i) {
    double sum = m[i][3];
    for (int j = i + 1; j < 3; ++j) sum -= m[i][j] * solution[j];
    solution[i] = sum / m[i][i];
  }
  return std::isfinite(solution[0]) && std::isfinite(solution[1]) && std::isfinite(solution[2]);
}

}  // namespace

std::optional<LineFit> FitLine(std::span<const double> x, std::span<const double> y, Diagnostics& diagnostics) {
  if (!SameLength(x, y, "FitLine", diagnostics)) return std::nullopt;
  const double n = double(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
    syy += y[i] * y[i];
  }
  // These are centred sums. For x = {0, 1, 2} and y = {1, 3, 5}: qxy = 13 − 9 = 4 and qxx = 5 − 3
  // = 2, so b = 2 and a = 3 − 2·1 = 1.
  const double qxy = sxy - sx * sy / n;
  const double qxx = sxx - sx * sx / n;
  const double qyy = syy - sy * sy / n;
  // The test !(qxx > 0) also rejects NaN, which is what empty input produces through 0/0.
  if (!HasDistinctX(x, 2) || !(qxx > 0)) {
    diagnostics.note(QStringLiteral("FitLine: fewer than two distinct concentrations, no curve"));
    return std::nullopt;
  }
  LineFit fit;
  fit.b = qxy / qxx;
  fit.a = sy / n - fit.b * sx / n;
  fit.r = Correlation(qxy, qxx, qyy, "FitLine", diagnostics);
  return fit;
}

std::optional<ParabolaFit> FitParabola(std::span<const double> x, std::span<const double> y,
                                       Diagnostics& diagnostics) {
  if (!SameLength(x, y, "FitParabola", diagnostics)) return std::nullopt;
  double s[5] = {};
  double t[3] = {};
  for (std::size_t i = 0; i < x.size(); ++i) {
    double power = 1;
    // power runs through 1, x, x², x³, x⁴. s[p] sums x^p, and t[p] sums x^p·y for p up to 2.
    for (int p = 0; p <= 4; ++p) {
      s[p] += power;
      if (p <= 2) t[p] += power * y[i];
      power *= x[i];
    }
  }
  // Row i holds the sums of x^(i+j) for j = 0..2, with t[i] as its right-hand side.
  std::array<Row, 3> m{{{s[0], s[1], s[2], t[0]}, {s[1], s[2], s[3], t[1]}, {s[2], s[3], s[4], t[2]}}};
  std::array<double, 3> abc{};
  // A singular or non-finite solve gives the same note as too few distinct x.
  if (!HasDistinctX(x, 3) || !SolveNormalEquations(m, abc)) {
    diagnostics.note(QStringLiteral("FitParabola: fewer than three distinct concentrations, no curve"));
    return std::nullopt;
  }
  ParabolaFit fit{abc[0], abc[1], abc[2], 0};
  const double n = double(x.size());
  // x + d is the distance of x from the axis at −b/(2c), and z is its square. A c of 0 makes d
  // infinite, the centred sums NaN, and so r is reported as 0.
  const double d = fit.b / (2 * fit.c);
  double sz = 0, szz = 0, szy = 0, sy = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double z = (x[i] + d) * (x[i] + d);
    sz += z;
    szz += z * z;
    szy += z * y[i];
    sy += y[i];
    syy += y[i] * y[i];
  }
  // r is the correlation of y with z, computed from centred sums like the line fit.
  fit.r = Correlation(szy - sz * sy / n, szz - sz * sz / n, syy - sy * sy / n, "FitParabola", diagnostics);
  return fit;
}

}  // namespace tubalyx
