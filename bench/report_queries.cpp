// The clinical report's selections over a results database of 200 000 CliniExamList rows
// (five years, five examiners, two items, ten reagent lots, one positive control per item and
// day), and the spreadsheet export of 10 000 results.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "clinical/ResultList.h"
#include "db/ClinicalReportQueries.h"
#include "db/ResultsDatabase.h"
#include "report/XlsxExport.h"

using namespace tubalyx;

namespace {

constexpr int kRows = 200000;
const char* const kExaminers[] = {"TEVO", "刘工", "王芳", "陈明", "赵丽"};

QString testDate(int i) {
  // i × 1825 / 200 000 spreads the rows over five years from 2013-01-01: row 199 999 lands on day
  // 1824, about 110 rows a day. The largest product, 365 million, still fits in an int.
  const QDate day = QDate(2013, 1, 1).addDays(i * (5 * 365) / kRows);
  // Hours 08 to 17, zero-padded to two digits by i % 10.
  return day.toString("yyyy-MM-dd") + QString("_%1:00:00").arg(8 + i % 10, 2, 10, QChar('0'));
}

CliniExamListRow row(int i) {
  // Every 55th row is a positive control. Since 55 is odd, controls alternate between the two
  // items (rows 0 and 110 glucan, row 55 lipopolysaccharide), about one per item per day.
  const bool control = i % 55 == 0;
  return {{"姓名", control ? "质控阳性+" : QString("病人%1").arg(i)},
          {"样品批号", QString("S%1").arg(i)},
          {"稀释倍数", "10"},
          {"检测项目", i % 2 ? "脂多糖" : "真菌葡聚糖"},
          {"送检日期", testDate(i)},
          {"试剂批号", QString("LOT%1").arg(i / 20000)},
          {"检验员", kExaminers[i % 5]},
          {"实测值", i % 2 ? "0.034 EU/mL" : "85.2 pg/mL"},
          {"变异系数", "2.1"}};
}

// Built once on the first call and shared by both query benchmarks, so the 200 000 inserts, in one
// transaction, stay outside the timing.
Database& filledDatabase() {
  static QTemporaryDir dir;
  static ResultsDatabase results{DataPaths(dir.path())};
  static bool built = false;
  if (!built) {
    results.start();
    Transaction transaction(results.db());
    for (int i = 0; i < kRows; ++i) InsertCliniExamList(results.db(), row(i));
    transaction.commit();
    built = true;
  }
  return results.db();
}

void BM_ReportFilterMonthAndExaminer(benchmark::State& state) {
  Database& db = filledDatabase();
  qsizetype found = 0;
  for (auto _ : state) {
    const auto rows = SelectReportRows(db, {"2015-06", "刘工", {}, {}}, ReportOrder::OldestFirst);
    found = rows.size();
    benchmark::DoNotOptimize(found);
  }
  // The size of the last selection, shown beside the time.
  state.counters["rows_found"] = found;
}

void BM_QualityControlQuery(benchmark::State& state) {
  Database& db = filledDatabase();
  qsizetype found = 0;
  for (auto _ : state) {
    const auto rows = SelectQualityControlRows(db, "脂多糖", "2015-06", "LOT4");
    found = rows.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["rows_found"] = found;
}

// The rows and their cells are prepared outside the loop, so only writing the file is timed.
void BM_XlsxExport10000(benchmark::State& state) {
  QList<CliniExamListRow> rows;
  for (int i = 0; i < 10000; ++i) rows << row(i);
  ResultList list;
  list.fill(rows);
  const QList<QStringList> cells = list.cells();
  QTemporaryDir dir;
  for (auto _ : state) benchmark::DoNotOptimize(WriteXlsx(dir.filePath("export.xlsx"), cells));
}

}  // namespace

BENCHMARK(BM_ReportFilterMonthAndExaminer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QualityControlQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxExport10000)->Unit(benchmark::kMillisecond);
