// Regression and inversion of a 10-point standard series (five concentrations in duplicate).
#include <benchmark/benchmark.h>

#include "product/CurveInversion.h"
#include "product/StandardSeries.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

// Ten standards: five concentrations in duplicate, with the onset falling as the concentration
// rises, from about 3200 down to about 400.
std::vector<StandardTube> TenStandards() {
  const char* rows[][2] = {{"0.005", "3210"}, {"0.005", "3190"}, {"0.05", "1690"}, {"0.05", "1710"},
                           {"0.5", "955"},    {"0.5", "945"},    {"5", "602"},     {"5", "598"},
                           {"50", "410"},     {"50", "404"}};
  std::vector<StandardTube> grid;
  // Every tube carries the same name, the one FitRunCurve is given below to pick out the
  // standards.
  for (const auto& row : rows) grid.push_back({QStringLiteral("内毒素标准"), row[0], row[1]});
  return grid;
}

void Fit(benchmark::State& state, CurveKind kind) {
  const std::vector<StandardTube> grid = TenStandards();
  DiagnosticList notes;
  for (auto _ : state) {
    // Each iteration fits the curve anew, and the same notes list is reused across iterations.
    const RunCurveFit fit = FitRunCurve(grid, QStringLiteral("内毒素标准"), true, kind, notes);
    double sum = 0;
    for (const StandardTube& tube : grid)
      sum += InvertForAnalysis(*fit.curve, tube.onset.toDouble(), notes).concentration.value_or(0);
    benchmark::DoNotOptimize(sum);
  }
}

// Both benchmarks share the same ten standards and differ only in the curve kind.
void BM_LineFitAndInversion(benchmark::State& state) { Fit(state, CurveKind::Linear); }
void BM_ParabolaFitAndInversion(benchmark::State& state) { Fit(state, CurveKind::Quadratic); }
BENCHMARK(BM_LineFitAndInversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParabolaFitAndInversion)->Unit(benchmark::kMicrosecond);

}  // namespace
