// The clinical analysis over 200 000 stored results: opening the window (the test-time list and
// the selection of every result), choosing one run of 128 results (its selection and its
// raw-data file read into the run table), and recalculating all 128 results of that run.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>

#include "base/SiteSettings.h"
#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "clinical/ClinicalAnalysis.h"
#include "clinical/RawDataFile.h"
#include "clinical/Recalculation.h"
#include "kinetics/ClinicalConcentration.h"
#include "clinical/TestTimeFiles.h"
#include "db/CliniExamListTable.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"
#include "kinetics/AssayItems.h"
#include "kinetics/Readings.h"
#include "log/TextLog.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

// At 128 rows per run, 200 000 rows make 1563 runs: 1562 full ones and a last one of 64 rows,
// since 1562 × 128 = 199 936.
constexpr int kRows = 200000;
constexpr int kRunSize = 128;
const QString kLot = "LPS1705";

// Each run gets its own hour. Run 781, for example, is day 32 and hour 13, which gives month field
// 02, day field 05 and hour 13. Times would only repeat after 24 × 28 × 12 = 8064 runs, far more
// than the 1563 here, so each run's 128 rows share a test time no other run has.
QString TestTimeOfRun(int run) {
  const int day = run / 24, hour = run % 24;
  return QString("2017-%1-%2_%3:15:00").arg(day / 28 % 12 + 1, 2, 10, QChar('0')).arg(day % 28 + 1, 2, 10, QChar('0'))
      .arg(hour, 2, 10, QChar('0'));
}

// A tube falling from reading 100 at a rate that depends on the well.
Readings Tube(int well) {
  // Readings stay at 2000 up to the 100th, then fall by 2 to 8 per reading depending on the well,
  // and stop at 400. Well 5, for example, falls by 7, giving 1300 at reading 200.
  std::vector<std::int32_t> v;
  const double slope = 2 + well % 7;
  for (int i = 1; i <= 450; ++i) v.push_back(std::max(int(2000 - slope * std::max(i - 100, 0)), 400));
  return Readings::fromValues(v);
}

CliniExamListRow ResultRow(int i, const QString& testTime) {
  return {{"姓名", QString("病人%1").arg(i)},        {"性别", "男"},       {"年龄", "45"},
          {"病历号", QString("MR%1").arg(i)},         {"科别", "呼吸内科"}, {"样品批号", QString("S%1").arg(i)},
          {"稀释倍数", "1"},                          {"检测项目", kEndotoxinItem}, {"送检日期", testTime},
          {"样品品种", "血浆"},                       {"试管编号", QString::number(i % kRunSize + 1)},
          {"有效期", "2018-05"},                      {"试剂批号", kLot},   {"检验员", "TEVO"},
          {"平均时间", "1200"},                       {"实测值", "0.0300 EU/mL"}, {"变异系数", "0.000"},
          {"数据串3", QString::number(i % kRunSize + 1)}, {"仪器序列号", "32-0017"}};
}

struct Fixture {
  QTemporaryDir dir;
  DataPaths paths{dir.path()};
  ResultsDatabase results{paths};
  SiteSettings settings;
  ScriptedPrompter prompter;
  QString run;  // the run with its raw-data file

  Fixture() {
    ConfigureTextLogs(paths.databaseFolder());
    results.start();
    Database& db = results.db();
    QList<CliniExamStdRow> curves;
    // Three stored curves for the item and lot, with thresholds 94, 90 and 85. a is set so that a
    // + x², with x = log10 of the concentration, equals log10 of the time. For threshold 90 that
    // is 3.079 − 2.319 ≈ 0.760.
    for (const auto& [p, time, c] : {std::tuple{94, 1000.0, 0.04}, {90, 1200.0, 0.03}, {85, 1400.0, 0.02}}) {
      CliniExamStdRow row;
      row.item = kEndotoxinItem;
      row.lot = kLot;
      row.threshold = QString::number(p);
      const double x = std::log10(c);
      row.a = QString::number(std::log10(time) - x * x, 'g', 17);
      row.b = "0";
      row.c = "1";
      curves << row;
    }
    InsertCliniExamStd(db, curves);
    const int runs = kRows / kRunSize;
    // Only the middle run, 781, gets a raw-data file; every other row is stored without one.
    run = TestTimeOfRun(runs / 2);
    const QString file = TestTimeDataFile(paths, run);
    // All 200 000 inserts go in one transaction, committed once at the end.
    Transaction transaction(db);
    for (int i = 0; i < kRows; ++i) {
      const QString testTime = TestTimeOfRun(i / kRunSize);
      CliniExamListRow row = ResultRow(i, testTime);
      // Each row of that run appends one record to the file and stores the file's path. The record
      // holds the listed column values, then the reading strings of wells i and i + 1, then the
      // row's 数据串3 value.
      if (testTime == run) {
        QStringList record;
        for (const char* column : {"姓名", "性别", "年龄", "病历号", "科别", "住院号", "床号", "样品批号", "稀释倍数",
                                   "检测项目", "质控品效价", "送检日期", "样品品种", "送检医生", "试管编号", "有效期",
                                   "试剂批号", "检验员", "平均时间", "实测值", "变异系数"})
          record << row.value(QString::fromUtf8(column));
        record << Tube(i).toReadingString() << Tube(i + 1).toReadingString() << row.value("数据串3");
        RawDataFile::appendRecords(file, {record});
        row["DataFilePath"] = paths.toStoredPath(file);
      }
      InsertCliniExamList(db, row);
    }
    transaction.commit();
  }
};

Fixture& fixture() {
  // A static built on first use, so the rows and the file are made once per program and shared by
  // every benchmark below.
  static Fixture f;
  return f;
}

void BM_OpenAnalysisWindow(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    // A new analysis is built each iteration, so the timing covers construction as well as
    // activate.
    ClinicalAnalysis analysis(f.results.db(), f.paths, f.settings, f.prompter, "TEVO");
    analysis.activate();
    benchmark::DoNotOptimize(analysis.count());
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_OpenAnalysisWindow)->Unit(benchmark::kMillisecond);

// The two parts of opening: the list of test times and the ids of every result.
void BM_TestTimeList(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(LoadCliniExamTestTimes(f.results.db()));
}
BENCHMARK(BM_TestTimeList)->Unit(benchmark::kMillisecond);

void BM_AllResultIds(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(LoadCliniExamIds(f.results.db(), {}, true));
}
BENCHMARK(BM_AllResultIds)->Unit(benchmark::kMillisecond);

void BM_ChooseOneRun(benchmark::State& state) {
  Fixture& f = fixture();
  // One analysis is kept and the same run is chosen again each iteration; the counter reads its
  // result count after the loop.
  ClinicalAnalysis analysis(f.results.db(), f.paths, f.settings, f.prompter, "TEVO");
  for (auto _ : state) {
    analysis.chooseTestTime(f.run);
    benchmark::DoNotOptimize(analysis.runTable().count());
  }
  state.counters["results"] = analysis.count();
}
BENCHMARK(BM_ChooseOneRun)->Unit(benchmark::kMillisecond);

// Every row of the run recalculated from one load of its file and written in one transaction.
void BM_RecalculateWholeRun(benchmark::State& state) {
  Fixture& f = fixture();
  ClinicalAnalysis analysis(f.results.db(), f.paths, f.settings, f.prompter, "TEVO");
  analysis.chooseTestTime(f.run);
  for (auto _ : state) {
    const ClinicalAnalysis::RunRecalculation outcome = analysis.RecalculateRun(f.settings, "新曲线");
    // Every iteration rewrites the same 128 rows, and any other count marks the benchmark failed.
    if (outcome.rewritten != kRunSize) state.SkipWithError("not every row was rewritten");
  }
  state.counters["results"] = analysis.count();
}
BENCHMARK(BM_RecalculateWholeRun)->Unit(benchmark::kMillisecond);

// The same 128 results computed from the loaded run table without writing the rows: what the
// recalculation itself costs, apart from the committed writes.
void BM_RecalculateWholeRunWithoutWrites(benchmark::State& state) {
  Fixture& f = fixture();
  ClinicalAnalysis analysis(f.results.db(), f.paths, f.settings, f.prompter, "TEVO");
  analysis.chooseTestTime(f.run);
  // The rows, stored curves, curve set and concentration are all prepared once outside the loop,
  // so only RecalculateRow over the run table is timed.
  QList<CliniExamListRow> rows;
  for (int i = 0; i < analysis.count(); ++i) rows << analysis.row(i);
  const QList<CliniExamStdRow> stored = LoadCliniExamStd(f.results.db());
  DiagnosticList notes;
  const ClinicalCurveSet curves(ClinicalCurveRows(stored), notes);
  const ClinicalConcentration concentration(curves, f.settings, notes);
  for (auto _ : state) {
    for (const CliniExamListRow& row : rows)
      benchmark::DoNotOptimize(RecalculateRow(row, analysis.runTable(), concentration));
  }
  state.counters["results"] = rows.size();
}
BENCHMARK(BM_RecalculateWholeRunWithoutWrites)->Unit(benchmark::kMillisecond);

}  // namespace
