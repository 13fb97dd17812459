// Opening and analysing a stored product run of 128 tubes over 120 minutes (720 readings per
// tube): the raw-data file read and unscrambled, 128 onset times at the run's threshold, the
// run's standard curve fitted and the whole grid computed. And the run list of the analysis
// window over 10 000 stored runs with a filter.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>

#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "db/ProductRunList.h"
#include "db/ResultsDatabase.h"
#include "log/TextLog.h"
#include "product/ProductAnalysis.h"
#include "product/ProductRunLoad.h"

namespace {

using namespace tubalyx;

// 720 readings over the 120 detection minutes set below, one reading every ten seconds per tube.
constexpr int kReadings = 720;

// Members are built in declaration order, so the temporary folder exists before the paths point
// into it, and the paths exist before the database that uses them.
struct StoredRun {
  QTemporaryDir dir;
  DataPaths paths{dir.path()};
  ResultsDatabase database{paths};
  ScriptedPrompter prompter;
  TestHeadRow row;

  StoredRun() {
    database.start();
    paths.createFolders();
    ConfigureTextLogs(paths.databaseFolder());
    TubePlan plan;
    std::vector<std::vector<int>> readings(128);
    // Standard concentrations, each used for two tubes: (tube - 1) / 2 gives 0,0,1,1,2,2,3,3 for
    // tubes 1 to 8.
    const char* levels[] = {"5", "0.5", "0.05", "0.005"};
    for (int tube = 1; tube <= 128; ++tube) {
      TubeRow r;
      // Tubes 1–8 are standards, 9–10 negative controls, and the rest samples named by tube / 4,
      // so up to four tubes share a name; tube % 4 >= 2 gives the last two of each such group
      // "0.5" in the fourth field.
      if (tube <= 8) r = {"内毒素标准", "EC1", "", levels[(tube - 1) / 2]};
      else if (tube <= 10) r = {"阴性对照(-)", "", "", ""};
      else r = {"样品" + QString::number(tube / 4), "L", "10×", tube % 4 >= 2 ? "0.5" : ""};
      plan.setRow(tube, r);
      // Standard onsets are 60, 120, 180 and 240 readings, earliest for the highest level; the
      // other tubes start at 40 + 4 × tube, so tube 128 turns at 552, still inside the 720
      // readings.
      const int onset = tube <= 8 ? 60 + 60 * ((tube - 1) / 2) : 40 + tube * 4;
      // Each reading holds at 3000 before the onset, then falls by a factor of 0.995 per reading,
      // floored at 30% (900); at k = onset it is 2985.
      for (int k = 1; k <= kReadings; ++k)
        readings[size_t(tube - 1)].push_back(k < onset ? 3000 : int(3000 * std::max(0.3, std::pow(0.995, k - onset + 1))));
    }
    ProductRunRecord record;
    record.head = {"2017-05-03_09:41:07", "王", "LOT1", "0.125", "EC1", "W1", "22", "", "10", "405nm,Type: 1"};
    record.plan = &plan;
    record.readings = readings;
    record.detectionMinutes = 120;
    ProductDataFile file(paths, "2017-05-03", "09:41:07");
    file.write(ProductDataLines(record));
    row.head = record.head;
    // The header row carries the data file as a stored path, and the id returned by AppendTestHead
    // is kept with it.
    row.dataFilePath = paths.toStoredPath(file.path());
    row.testId = AppendTestHead(database.db(), row);
  }
};

void BM_OpenAndAnalyseRun(benchmark::State& state) {
  StoredRun stored;
  ProductAnalysis analysis(stored.paths, stored.prompter);
  for (auto _ : state) {
    // The run is reloaded from the database and the file on every iteration, so the timing
    // includes reading and unscrambling the file as well as the analysis.
    const auto loaded = LoadProductRun(stored.database.db(), stored.paths, stored.row, stored.prompter);
    analysis.open(loaded->records);
    benchmark::DoNotOptimize(analysis.grid());
  }
  // Checked once after timing: a run whose curve did not fit is reported as an error, not as a
  // valid time.
  if (!analysis.curve()) state.SkipWithError("no curve fitted");
}
BENCHMARK(BM_OpenAndAnalyseRun)->Unit(benchmark::kMillisecond);

void BM_RunListWithFilter(benchmark::State& state) {
  QTemporaryDir dir;
  DataPaths paths(dir.path());
  ResultsDatabase database(paths);
  database.start();
  {
    Transaction transaction(database.db());
    for (int i = 0; i < 10000; ++i) {
      TestHeadRow row;
      // i / 8 puts eight runs on each day, so 10 000 runs cover 1250 days from 2015-01-01; the
      // seconds 10 to 17 keep each day's eight times distinct.
      const QDate day = QDate(2015, 1, 1).addDays(i / 8);
      row.head = {day.toString("yyyy-MM-dd") + "_09:00:" + QString::number(10 + i % 8), "操作员" + QString::number(i % 7),
                  "LOT" + QString::number(i % 50), "0.125", "EC" + QString::number(i % 9), "W", "22", "37.0", "10", "405nm"};
      AppendTestHead(database.db(), row);
    }
    transaction.commit();
  }
  // Picks March 2016 and one of the seven operators.
  const RunFilter filter{"2016-03", "操作员3", "", ""};
  for (auto _ : state) {
    const QList<TestHeadRow> runs = ProductRuns(database.db(), filter);
    benchmark::DoNotOptimize(runs.size());
  }
}
BENCHMARK(BM_RunListWithFilter)->Unit(benchmark::kMillisecond);

}  // namespace
