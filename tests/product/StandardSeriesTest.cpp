#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "kinetics/Diagnostics.h"
#include "product/CurveInversion.h"
#include "product/StandardSeries.h"

using namespace tubalyx;

namespace {

const QString kWord = QStringLiteral("内毒素标准");

std::vector<StandardTube> Grid(std::initializer_list<std::tuple<const char*, const char*, const char*>> rows) {
  std::vector<StandardTube> grid;
  for (auto [name, c, t] : rows) grid.push_back({name, c, t});
  return grid;
}

// (0.03125, 2400), (0.25, 1200), (2, 600): each step is x += lg 8 = 0.90309 and
// y -= lg 2 = 0.30103, so b = -1/3, a = lg 600 + lg 2 / 3 = 2.778151 + 0.100343 = 2.878494,
// r = -1. Inverting 900 s: C = 2 * (600/900)^3 = 0.592593.
TEST(FitRunCurve, LinearWorkedExample) {
  DiagnosticList notes;
  const auto grid = Grid({{"内毒素标准1", "0.03125", "2400"}, {"样品A", "", "1300"},
                          {"内毒素标准2", "0.25", "1200"}, {" 内毒素标准3 ", " 2 ", "600"}});
  const RunCurveFit fit = FitRunCurve(grid, kWord, true, CurveKind::Linear, notes);
  ASSERT_TRUE(fit.curve);
  EXPECT_EQ(EquationText(*fit.curve), "LgTg=2.8785-0.3333LgC");
  EXPECT_EQ(EquationText(*fit.curve, true), "**LgTg=2.8785-0.3333LgC");
  EXPECT_EQ(CorrelationText(fit.curve->r), "-1.0000");
  EXPECT_EQ(fit.curve->cmin, 0.03125);
  EXPECT_EQ(fit.curve->cmax, 2);
  EXPECT_EQ(InvertForAnalysis(*fit.curve, 900, notes).text, "0.59259");
  ASSERT_EQ(fit.filePoints.size(), 3u);
  EXPECT_EQ(fit.filePoints[2].concentration, "2");
  EXPECT_EQ(fit.filePoints[2].onset, "600");
}

// x = lg C = -2.30103, -1.30103, -0.30103, 0.69897; y = lg T = 3.50515, 3.23045, 2.97772,
// 2.77815. Least squares: a = 2.9165, b = -0.2133, c = 0.0188; the axis lies far right, so
// r correlates y with (x + b/2c)^2 positively. 1200 s: lg 1200 = 3.07918,
// D = b^2 - 4c(a - 3.07918), C = 10^((-sqrt D - b)/2c) = 0.19167.
TEST(FitRunCurve, QuadraticWorkedExample) {
  DiagnosticList notes;
  const auto grid = Grid({{"内毒素标准", "0.005", "3200"}, {"内毒素标准", "0.05", "1700"},
                          {"内毒素标准", "0.5", "950"}, {"内毒素标准", "5", "600"}});
  const RunCurveFit fit = FitRunCurve(grid, kWord, true, CurveKind::Quadratic, notes);
  ASSERT_TRUE(fit.curve);
  EXPECT_EQ(EquationText(*fit.curve), "LgTg=2.9165-0.2133LgC+0.0188(LgC)^2");
  EXPECT_EQ(CorrelationText(fit.curve->r), "0.9999");
  EXPECT_EQ(InvertForAnalysis(*fit.curve, 1200, notes).text, "0.19167");
  EXPECT_EQ(InvertForAcquisition(*fit.curve, 1200), "0.192");
  EXPECT_EQ(AcquisitionEquationText(*fit.curve), "LgTg=2.916-0.213LgC+0.019(LgC)^2");
}

// A standard that never reached the threshold gives the run's end, not its onset: fitted as
// 3600 s it would bend the line and shift every result. It is neither fitted nor filed, and
// the curve's range starts at the lowest standard that reacted.
TEST(FitRunCurve, StandardsThatNeverReactedAreLeftOut) {
  DiagnosticList notes;
  const auto grid = Grid({{"内毒素标准", "0.03125", ">3600"}, {"内毒素标准", "0.03125", "2400"},
                          {"内毒素标准", "0.0078125", ">3600"}, {"内毒素标准", "0.25", "1200"},
                          {"内毒素标准", "2", "600"}});
  for (bool meanRegression : {true, false}) {
    const RunCurveFit fit = FitRunCurve(grid, kWord, meanRegression, CurveKind::Linear, notes);
    ASSERT_TRUE(fit.curve);
    EXPECT_EQ(EquationText(*fit.curve), "LgTg=2.8785-0.3333LgC");
    EXPECT_EQ(fit.curve->cmin, 0.03125);
    EXPECT_EQ(fit.censoredTubes, 2);
    EXPECT_EQ(fit.filePoints.size(), 3u);
  }
}

TEST(FitRunCurve, InversionRoundTripsOverTheRange) {
  DiagnosticList notes;
  const auto grid = Grid({{"内毒素标准", "0.005", "3200"}, {"内毒素标准", "0.05", "1700"},
                          {"内毒素标准", "0.5", "950"}, {"内毒素标准", "5", "600"}});
  for (CurveKind kind : {CurveKind::Linear, CurveKind::Quadratic}) {
    const StandardCurve curve = *FitRunCurve(grid, kWord, true, kind, notes).curve;
    for (double lg = std::log10(0.005); lg <= std::log10(5) + 1e-9; lg += 0.1) {
      const double c = std::pow(10.0, lg);
      const Inversion back = InvertForAnalysis(curve, std::pow(10.0, curve.lgTime(c)), notes);
      ASSERT_TRUE(back.concentration) << c;
      EXPECT_NEAR(*back.concentration / c, 1, 1e-9) << c;
    }
  }
}

TEST(FitRunCurve, MeanRegressionMergesReplicates) {
  DiagnosticList notes;
  const auto grid = Grid({{"内毒素标准", "0.25", "1180"}, {"内毒素标准", "0.25", "1220"},
                          {"内毒素标准", "0.5", "950"}, {"内毒素标准无效", "1", "10"},
                          {"内毒素标准", "0", "3000"}, {"内毒素标准", "2", "600"}});
  const RunCurveFit merged = FitRunCurve(grid, kWord, true, CurveKind::Linear, notes);
  ASSERT_EQ(merged.fittedPoints.size(), 3u);
  EXPECT_EQ(merged.fittedPoints[0].concentration, 0.25);
  EXPECT_EQ(merged.fittedPoints[0].onset, 1200);
  EXPECT_EQ(merged.filePoints.size(), 5u);  // the file keeps every valid tube
  EXPECT_EQ(merged.curve->cmin, 0);

  notes.lines.clear();
  const RunCurveFit plain = FitRunCurve(grid, kWord, false, CurveKind::Linear, notes);
  EXPECT_EQ(plain.fittedPoints.size(), 5u);
  ASSERT_TRUE(plain.curve);  // the zero standard has no logarithm and is left out
  EXPECT_EQ(notes.lines, QStringList{"FitRunCurve: point 0 / 3000 s left out (no logarithm)"});
}

TEST(FitRunCurve, CellThatIsNotANumberStopsTheFit) {
  DiagnosticList notes;
  const auto grid = Grid({{"内毒素标准", "0.25", "1180"}, {"内毒素标准", "0,5", "950"}});
  const RunCurveFit fit = FitRunCurve(grid, kWord, true, CurveKind::Linear, notes);
  EXPECT_FALSE(fit.curve);
  EXPECT_EQ(fit.error, "'0,5' is not a valid floating point value");
}

TEST(CountStandardConcentrations, DistinctConcentrations) {
  EXPECT_EQ(CountStandardConcentrations(Grid({{"内毒素标准", "0.5", ""}, {"内毒素标准", "0.5", ""},
                                              {"内毒素标准", "0.25", ""}, {"内毒素标准", "0.25", ""},
                                              {"阴性对照", "", ""}, {"内毒素标准", "1", ""}}),
                                        kWord),
            3);
  EXPECT_EQ(CountStandardConcentrations(Grid({{"内毒素标准", "0.5", ""}, {"内毒素标准无效", "1", ""},
                                              {"内毒素标准", "0.5", ""}}),
                                        kWord),
            1);
  EXPECT_EQ(CountStandardConcentrations({}, kWord), 0);
}

TEST(Inversion, MarksAndGuards) {
  DiagnosticList notes;
  StandardCurve flatLine{CurveKind::Linear, 3, 0, 0, 0};
  StandardCurve flatParabola{CurveKind::Quadratic, 3, -0.3, 0, 0};
  // lg T = 3 - 0.5x + 0.1x^2 has its lowest point at lg T = 2.375 (about 237 s).
  StandardCurve parabola{CurveKind::Quadratic, 3, -0.5, 0.1, 0};
  EXPECT_EQ(InvertForAnalysis(flatLine, 900, notes).text, "****");
  EXPECT_EQ(InvertForAnalysis(flatParabola, 900, notes).text, "****");
  EXPECT_EQ(InvertForAnalysis(parabola, 200, notes).text, "超范围");
  EXPECT_EQ(InvertForAnalysis(parabola, std::pow(10.0, 3.6), notes).text, "0.10000");  // root x = -1
  EXPECT_EQ(InvertForAnalysis(parabola, 0, notes).text, "****");
  EXPECT_EQ(InvertForAnalysis(parabola, -5, notes).text, "****");
  EXPECT_EQ(notes.lines.size(), 2);
  StandardCurve steep{CurveKind::Linear, 3, -1e-5, 0, 0};
  EXPECT_EQ(InvertForAnalysis(steep, 1, notes).text, "超范围");  // 10^300000 does not fit

  QString message;
  EXPECT_FALSE(InvertForAcquisition(flatParabola, 900, &message));
  EXPECT_EQ(message, "异常的被零除！");
  EXPECT_FALSE(InvertForAcquisition(parabola, 200));
  EXPECT_FALSE(InvertForAcquisition(flatLine, 900));  // live values need a parabola
  // Only c = 0 is flat for the live value: a tiny c still has its root, computed without
  // cancelling -b against the root of D; D < 0 shows nothing and no message.
  message.clear();
  const StandardCurve tinyC{CurveKind::Quadratic, 3, -0.25, 5e-7, 0};
  EXPECT_EQ(InvertForAcquisition(tinyC, 900, &message), "1.524");
  EXPECT_FALSE(InvertForAcquisition(StandardCurve{CurveKind::Quadratic, 3, -0.25, 0.1, 0}, 1, &message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(AcquisitionRangeText(-0.99871, "0.005", "5", "95"), " r=-0.999, 浓度0.005--5, 95%");
}

}  // namespace
