#pragma once
// Least-squares fits of y on x used for standard curves: a straight line and a parabola
// (normal equations solved by Gaussian elimination with partial pivoting). Fits that have no
// defined solution (fewer points than coefficients, all x equal, x and y of unequal length)
// give no result and a line on `diagnostics`.
#include <optional>
#include <span>

#include "kinetics/Diagnostics.h"

namespace tubalyx {

struct LineFit {
  double a = 0, b = 0;  // y = a + b*x
  double r = 0;         // correlation of y with x
};

struct ParabolaFit {
  double a = 0, b = 0, c = 0;  // y = a + b*x + c*x^2
  double r = 0;  // correlation of y with the squared distance from the parabola's axis
};

std::optional<LineFit> FitLine(std::span<const double> x, std::span<const double> y, Diagnostics& diagnostics);
std::optional<ParabolaFit> FitParabola(std::span<const double> x, std::span<const double> y,
                                       Diagnostics& diagnostics);

}  // namespace tubalyx
