// The audit trail's costs: one audit row written inside the transaction of a stored result
// (against the same store without it), and verifying a chain of 1 000 000 rows.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>


#include "db/AuditTrail.h"
#include "db/CliniExamListTable.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

// Must equal the rows appended in MillionRowTrail, because the verify benchmark fails unless the
// chain reports exactly this many.
constexpr int kChainRows = 1000000;

// Entry i is stamped i seconds after a fixed start, so the trail is in time order, and its record
// key cycles through 128 tubes.
AuditEntry Entry(int i) {
  return {QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i), "TEVO", "lab-pc-1", "修改记录",
          "CliniExamList", QString("2026-01-01_09:00 管%1").arg(i % 128), "实测值", "85.2 pg/mL", "86.0 pg/mL",
          "录入错误"};
}

CliniExamListRow Result(int i) {
  return {{"姓名", QString("病人%1").arg(i)}, {"检测项目", "真菌葡聚糖"}, {"实测值", "85.2 pg/mL"}};
}

// dir is declared before results, so its folder exists when the database is built from its path.
struct Store {
  QTemporaryDir dir;
  ResultsDatabase results{DataPaths(dir.path())};
  Store() { results.start(); }
};

// Each iteration is one transaction holding one result row and, when withAudit is set, one audit
// row; i keeps every row different.
void StoreResults(benchmark::State& state, bool withAudit) {
  Store store;
  Database& db = store.results.db();
  int i = 0;
  for (auto _ : state) {
    Transaction transaction(db);
    InsertCliniExamList(db, Result(i));
    if (withAudit) AppendAuditRows(db, {Entry(i)});
    transaction.commit();
    ++i;
  }
}

void BM_StoreResultWithoutAudit(benchmark::State& state) { StoreResults(state, false); }
void BM_StoreResultWithAuditRow(benchmark::State& state) { StoreResults(state, true); }

// Built on the first call and kept in statics, so the million appends, done in one transaction,
// stay out of the timing.
Database& MillionRowTrail() {
  static Store store;
  static bool built = false;
  if (!built) {
    Transaction transaction(store.results.db());
    std::vector<AuditEntry> entries;
    for (int i = 0; i < kChainRows; ++i) entries.push_back(Entry(i));
    AppendAuditRows(store.results.db(), entries);
    transaction.commit();
    built = true;
  }
  return store.results.db();
}

void BM_VerifyMillionRowChain(benchmark::State& state) {
  Database& db = MillionRowTrail();
  for (auto _ : state) {
    const ChainCheck check = VerifyAuditChain(db);
    if (!check.ok() || check.rows != kChainRows) state.SkipWithError("the chain did not verify");
  }
  state.counters["rows"] = kChainRows;
}

}  // namespace

BENCHMARK(BM_StoreResultWithoutAudit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreResultWithAuditRow)->Unit(benchmark::kMillisecond);
// Only two iterations, as each one verifies the whole chain.
BENCHMARK(BM_VerifyMillionRowChain)->Unit(benchmark::kMillisecond)->Iterations(2);
