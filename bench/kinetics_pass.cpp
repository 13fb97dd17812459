// One live-results pass of a full run: 128 tubes of 1080 readings (3 hours) -> onset times at
// the run's threshold, replicate means, CVs and concentrations of 64 two-tube samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kinetics/ClinicalConcentration.h"
#include "kinetics/OnsetTime.h"
#include "kinetics/Scramblers.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

constexpr int kTubes = 128;
constexpr int kReadings = 1080;
const QString kItem = QStringLiteral("脂多糖");
const QString kLot = QStringLiteral("LOT20170503");

// Baseline near 3000 with noise; every other sample falls (onset 10-60 min), the rest stay flat.
std::vector<Readings> MakeRun() {
  // The seed is fixed, so every run of the program builds the same readings.
  std::mt19937 random(42);
  std::normal_distribution<double> noise(0, 4);
  std::vector<Readings> run(kTubes);
  for (int tube = 0; tube < kTubes; ++tube) {
    // Tubes alternate in pairs: 0 and 1 react, 2 and 3 stay flat, and so on, so the even-numbered
    // samples react. Onset runs from 60 to 354 readings, and since 1080 readings make 3 hours,
    // that is 10 to 59 minutes. After onset the level drops 12 per reading and reaches its 20 %
    // floor 200 readings later.
    const bool reacts = (tube / 2) % 2 == 0;
    const double onset = 60 + 6 * (tube % 50);  // readings
    for (int i = 1; i <= kReadings; ++i) {
      double level = 3000;
      if (reacts && i > onset) level *= std::max(0.2, 1 - 0.004 * (i - onset));
      run[tube].append(std::int32_t(level + noise(random)));
    }
  }
  return run;
}

std::vector<ClinicalCurveRow> CurveRows() {
  std::vector<ClinicalCurveRow> rows;
  // 12 lots × 4 thresholds gives 48 rows. Only lot 11 carries kLot itself, the lot the pass asks
  // for; the other lots append a digit to it.
  for (int lot = 0; lot < 12; ++lot)
    for (const char* threshold : {"95", "94", "90", "85"}) {
      ClinicalCurveRow row;
      row.item = kItem;
      row.lot = EncodeLot(lot == 11 ? kLot : kLot + QString::number(lot));
      row.threshold = BlockScramble(threshold);
      row.a = BlockScramble("2.9");
      row.b = BlockScramble("-0.25");
      row.c = BlockScramble("0.02");
      rows.push_back(row);
    }
  return rows;
}

// The curves of a dozen lots, decoded once for the run, and the pass over all samples.
class LiveResults {
 public:
  LiveResults() : curves_(CurveRows(), notes), calc_(curves_, settings_, notes) {}

  template <typename Tube>
  void pass(const std::vector<Tube>& tubes) const {
    for (int sample = 0; sample < kTubes / 2; ++sample) {
      // Sample s takes tubes 2s and 2s + 1, with a default Tube as the third argument and
      // threshold 90.
      const ReplicateTimes times = MeanTime(tubes[2 * sample], tubes[2 * sample + 1], Tube(), 90, notes);
      const QString cv = TimeCoeff(times.t1, times.t2, times.t3, times.mean, notes);
      const QString result = calc_.KineticConc(90, "10", kItem, times.mean, kLot, "", 2 * sample + 1);
      benchmark::DoNotOptimize(cv);
      benchmark::DoNotOptimize(result);
    }
  }

 private:
  // notes and settings_ are declared before curves_ and calc_, which receive them in the
  // constructor. notes is mutable because the const pass hands it to MeanTime and TimeCoeff.
  mutable DiagnosticList notes;
  SiteSettings settings_;
  ClinicalCurveSet curves_;
  ClinicalConcentration calc_;
};

void BM_PassFromKeptReadings(benchmark::State& state) {
  const std::vector<Readings> run = MakeRun();
  const LiveResults live;
  for (auto _ : state) live.pass(run);
}
BENCHMARK(BM_PassFromKeptReadings)->Unit(benchmark::kMillisecond);

// Runs the same readings as text, so the gap to BM_PassFromKeptReadings is what working from
// reading strings costs.
void BM_PassFromReadingStrings(benchmark::State& state) {
  std::vector<QString> strings;
  for (const Readings& tube : MakeRun()) strings.push_back(tube.toReadingString());
  const LiveResults live;
  for (auto _ : state) live.pass(strings);
}
BENCHMARK(BM_PassFromReadingStrings)->Unit(benchmark::kMillisecond);

void BM_ParseOneReadingString(benchmark::State& state) {
  // Parses the first tube, a reacting one with onset 60.
  const QString text = MakeRun().front().toReadingString();
  for (auto _ : state) benchmark::DoNotOptimize(Readings::parse(text));
}
BENCHMARK(BM_ParseOneReadingString)->Unit(benchmark::kMicrosecond);

}  // namespace
