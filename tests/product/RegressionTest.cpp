#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <span>
#include <vector>

#include "PontiusData.h"
#include "kinetics/Diagnostics.h"
#include "product/Regression.h"

using namespace tubalyx;

namespace {

// NIST StRD "Norris" (linear, lower difficulty): y = B0 + B1 x.
const std::vector<double> kNorrisX = {
    0.2,   337.4, 118.2, 884.6, 10.1,  226.5, 666.3, 996.3, 448.6, 777.0, 558.2, 0.4,
    0.6,   775.5, 666.9, 338.0, 447.5, 11.6,  556.0, 228.1, 995.8, 887.6, 120.2, 0.3,
    0.3,   556.8, 339.1, 887.2, 999.0, 779.0, 11.1,  118.3, 229.2, 669.1, 448.9, 0.5};
const std::vector<double> kNorrisY = {
    0.1,   338.8, 118.1, 888.0, 9.2,   228.1, 668.5, 998.5, 449.1, 778.9, 559.2, 0.3,
    0.1,   778.1, 668.8, 339.3, 448.9, 10.8,  557.7, 228.3, 998.0, 888.8, 119.6, 0.3,
    0.6,   557.6, 339.3, 888.0, 998.5, 778.9, 10.2,  117.6, 228.9, 668.4, 449.2, 0.2};

// The certified values hold 15 significant digits; the fits reproduce at least ten of them (the
// worst, the parabola's constant term, is off by about 6e-12 of its value).
constexpr double kCertifiedDigits = 1e-10;

void ExpectCertified(double value, double certified) {
  EXPECT_LE(std::fabs(value / certified - 1), kCertifiedDigits)
      << "fit " << std::setprecision(17) << value << ", certified " << certified;
}

TEST(FitLine, NorrisCertifiedValues) {
  DiagnosticList notes;
  const auto fit = FitLine(kNorrisX, kNorrisY, notes);
  ASSERT_TRUE(fit);
  ExpectCertified(fit->a, -0.262323073774029);
  ExpectCertified(fit->b, 1.00211681802045);
  ExpectCertified(fit->r * fit->r, 0.999993745883712);  // certified R-squared
}

TEST(FitParabola, PontiusCertifiedValues) {
  DiagnosticList notes;
  std::vector<double> x, y;
  for (const pontius::Observation& o : pontius::Observations()) {
    x.push_back(o.x);
    y.push_back(o.y);
  }
  const auto fit = FitParabola(x, y, notes);
  ASSERT_TRUE(fit);
  ExpectCertified(fit->a, pontius::kB0);
  ExpectCertified(fit->b, pontius::kB1);
  ExpectCertified(fit->c, pontius::kB2);
}

TEST(FitParabola, ExactParabolaIsRecovered) {
  DiagnosticList notes;
  // y = 3 - 0.5x + 0.1x^2 at x = -2..2: y = 4.4, 3.6, 3.0, 2.6, 2.4; axis at x = 2.5, so
  // z = (x - 2.5)^2 = 20.25, 12.25, 6.25, 2.25, 0.25 and y = 2.375 + 0.1 z exactly: r = 1.
  const std::vector<double> x = {-2, -1, 0, 1, 2}, y = {4.4, 3.6, 3.0, 2.6, 2.4};
  const auto fit = FitParabola(x, y, notes);
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->a, 3, 1e-12);
  EXPECT_NEAR(fit->b, -0.5, 1e-12);
  EXPECT_NEAR(fit->c, 0.1, 1e-12);
  EXPECT_NEAR(fit->r, 1, 1e-12);
}

TEST(Fits, DegenerateSeriesGiveNoResult) {
  DiagnosticList notes;
  const std::vector<double> one = {0.5}, same = {0.5, 0.5, 0.5}, two = {0.1, 0.2, 0.1, 0.2};
  const std::vector<double> y1 = {3.0}, y3 = {3.0, 3.1, 3.2}, y4 = {3.0, 2.9, 3.0, 2.9};
  EXPECT_FALSE(FitLine(one, y1, notes));
  EXPECT_FALSE(FitLine(same, y3, notes));
  EXPECT_FALSE(FitParabola(same, y3, notes));
  EXPECT_FALSE(FitParabola(two, y4, notes));  // two concentrations cannot fix a parabola
  EXPECT_FALSE(FitParabola(std::vector<double>{}, std::vector<double>{}, notes));
  EXPECT_EQ(notes.lines.size(), 5);
  // All onsets equal: the line is flat and the correlation, undefined, is shown as 0.
  const auto flat = FitLine(std::vector<double>{1, 2, 3}, std::vector<double>{3, 3, 3}, notes);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->b, 0);
  EXPECT_EQ(flat->r, 0);
}

// Points are pairs: a series with more concentrations than onset times (or fewer) has no fit,
// whatever its first pairs would give.
TEST(Fits, UnequalLengthsAreRefused) {
  DiagnosticList notes;
  const std::vector<double> x = {-2, -1, 0, 1, 2}, y = {4.4, 3.6, 3.0, 2.6, 2.4};
  const std::span<const double> shortX(x.data(), 4), shortY(y.data(), 4);
  EXPECT_FALSE(FitLine(x, shortY, notes));
  EXPECT_FALSE(FitLine(shortX, y, notes));
  EXPECT_FALSE(FitParabola(x, shortY, notes));
  EXPECT_FALSE(FitParabola(shortX, y, notes));
  EXPECT_EQ(notes.lines, (QStringList{"FitLine: 5 concentrations but 4 onset times, no curve",
                                      "FitLine: 4 concentrations but 5 onset times, no curve",
                                      "FitParabola: 5 concentrations but 4 onset times, no curve",
                                      "FitParabola: 4 concentrations but 5 onset times, no curve"}));
}

}  // namespace
