// Start-up cost that grows with the stored results: open, integrity check, compaction and the
// upgrade check of a results database holding 200 000 CliniExamList rows.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "base/DataPaths.h"
#include "db/CliniExamListTable.h"
#include "db/ResultsDatabase.h"
#include "db/ResultsUpgrades.h"

using namespace tubalyx;

namespace {

constexpr int kRows = 200000;

CliniExamListRow sampleRow(int i) {
  return {{"姓名", QString("病人%1").arg(i)},           {"性别", "男"},
          {"年龄", "45"},                                {"病历号", QString("MR%1").arg(i, 8, 10, QChar('0'))},
          {"科别", "呼吸内科"},                          {"样品批号", QString("S%1").arg(i)},
          {"稀释倍数", "1"},                             {"检测项目", i % 2 ? "脂多糖" : "真菌葡聚糖"},
          {"送检日期", "2017-05-03"},                    {"样品品种", "血浆"},
          {"试管编号", QString::number(i % 128 + 1)},    {"有效期", "2018-05-01"},
          {"试剂批号", "00370F2423232022"},              {"检验员", "TEVO"},
          {"平均时间", "2345.6"},                        {"实测值", "12.34"},
          {"变异系数", "2.1"},                           {"数据串3", QString::number(i % 64 + 1)},
          {"仪器序列号", "TBX-128-0042"},                {"DataFilePath", "\\Clini\\201705\\20170503094107.dat"}};
}

// One database per benchmark program, built outside the timed loop.
const DataPaths& filledFolder() {
  static QTemporaryDir dir;
  static DataPaths paths(dir.path());
  static bool built = false;
  if (!built) {
    ResultsDatabase results(paths);
    results.start();
    Transaction transaction(results.db());
    for (int i = 0; i < kRows; ++i) InsertCliniExamList(results.db(), sampleRow(i));
    transaction.commit();
    built = true;
  }
  return paths;
}

void reportSize(benchmark::State& state, const DataPaths& paths) {
  state.counters["file_MB"] = QFileInfo(paths.resultsDatabase()).size() / 1e6;
  state.counters["rows"] = kRows;
}

void BM_DatabaseStartup(benchmark::State& state) {
  const DataPaths& paths = filledFolder();
  for (auto _ : state) {
    ResultsDatabase results(paths);
    benchmark::DoNotOptimize(results.start());
  }
  reportSize(state, paths);
}

// The parts on their own, to see which one dominates. The start above skips the rewrite of a
// file with few free pages; BM_Vacuum is what a start costs after many rows were deleted.
void BM_OpenAndIntegrityCheck(benchmark::State& state) {
  const DataPaths& paths = filledFolder();
  for (auto _ : state) {
    Database db(paths.resultsDatabase(), Database::Mode::ReadWrite);
    benchmark::DoNotOptimize(db.scalar("PRAGMA quick_check"));
  }
  reportSize(state, paths);
}

void BM_Vacuum(benchmark::State& state) {
  const DataPaths& paths = filledFolder();
  for (auto _ : state) {
    Database db(paths.resultsDatabase(), Database::Mode::ReadWrite);
    db.exec("VACUUM");
  }
  reportSize(state, paths);
}

void BM_UpgradeCheck(benchmark::State& state) {
  const DataPaths& paths = filledFolder();
  for (auto _ : state) {
    Database db(paths.resultsDatabase(), Database::Mode::ReadWrite);
    Transaction transaction(db);
    benchmark::DoNotOptimize(UpgradeResultsDatabase(db));
    transaction.commit();
  }
  reportSize(state, paths);
}

}  // namespace

BENCHMARK(BM_DatabaseStartup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAndIntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vacuum)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
