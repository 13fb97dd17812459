// One interval tick of a product run at its longest detection time (120 minutes, 720 readings
// per tube, all 128 tubes named): the completed cycle added to the reading tables, then every
// tube's live onset time at the reference threshold and live concentration off a parabolic
// reference curve, as the results list shows them. And the raw-data file of such a full run
// written once (scrambled, temporary file and rename).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cmath>

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "log/TextLog.h"
#include "product/ProductRun.h"

namespace {

using namespace tubalyx;

constexpr int kMinutes = 120;
constexpr int kReadings = kMinutes * 6;

int Reading(int tube, int k) {
  const int onset = 40 + tube * 4;  // every tube turns somewhere in the run
  return k < onset ? 3000 + tube : int((3000 + tube) * std::max(0.3, std::pow(0.995, k - onset + 1)));
}

struct FullProductRun {
  QTemporaryDir dir;
  DataPaths paths{dir.path()};
  ResultsDatabase database{paths};
  ManualClock clock{QDateTime(QDate(2017, 5, 3), QTime(9, 41, 7))};
  ScriptedPrompter prompter;
  TubePlan plan;
  std::unique_ptr<ProductRun> run;

  FullProductRun() {
    ConfigureTextLogs(paths.databaseFolder(), &clock);
    database.start();
    QDir().mkpath(paths.standardFolder());
    NarrowText::writeLines(paths.standardFolder() + "/R1_EC1.std",
                           {"d", "o", "R1", "s", "EC1", "w", "r", "37", "405", "3.2", "-0.25", "0.01", "-0.999",
                            "0.005", "5", "95", "TTR_P", "0"});
    for (int t = 1; t <= kPlanRows; ++t) plan.setRow(t, {QStringLiteral("样品%1").arg(t), "L", "10×", ""});
    run = std::make_unique<ProductRun>(plan, database.db(), paths, clock, prompter, "TEVO");
    ProductRunSetup setup;
    setup.reagentLot = "R1";
    setup.standardLot = "EC1";
    setup.detectionMinutes = kMinutes;
    run->start(setup);
    run->runBegins();
    for (int k = 1; k < kReadings; ++k) run->applyCycle(cycle(k));
  }

  static CycleData cycle(int k) {
    CycleData c;
    c.temperatureDigits = "370";
    for (int t = 1; t <= kPlanRows; ++t) {
      c.present[size_t(t - 1)] = true;
      c.readings[size_t(t - 1)] = Reading(t, k);
    }
    return c;
  }
};

FullProductRun& Fixture() {
  static FullProductRun full;
  return full;
}

void BM_ProductTick(benchmark::State& state) {
  FullProductRun& full = Fixture();
  const CycleData last = FullProductRun::cycle(kReadings);
  int shown = 0;
  for (auto _ : state) {
    full.run->applyCycle(last);  // the tables are full: the reading is counted, not kept
    for (int t = 1; t <= kPlanRows; ++t) shown += full.run->liveResult(t).concentration.isEmpty() ? 0 : 1;
  }
  benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_ProductTick)->Unit(benchmark::kMillisecond);

void BM_ProductDataFileFullRun(benchmark::State& state) {
  FullProductRun& full = Fixture();
  for (auto _ : state) benchmark::DoNotOptimize(full.run->writeAtTick());
}
BENCHMARK(BM_ProductDataFileFullRun)->Unit(benchmark::kMillisecond);

}  // namespace
