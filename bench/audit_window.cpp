// The audit-trail window on a trail of 1 000 000 rows (two years, ten users, every action):
// opening it (the users for the picker, the last month newest first) and filtering to one month
// and one user. Together they must stay within 100 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "app/AuditTrailBrowser.h"
#include "base/Clock.h"
#include "db/AuditActions.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

constexpr int kTrailRows = 1000000;
constexpr int kUsers = 10;

QString UserName(int i) { return QString("检验员%1").arg(i % kUsers); }

// Straight inserts in one transaction: the chain's hashes play no part in reading the trail,
// so each row carries a stand-in instead of the real chain a million appends would compute.
void FillTrail(Database& db) {
  const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
  const qint64 step = start.secsTo(QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC)) / kTrailRows;
  const QStringList actions = audit::AllActions();
  Transaction transaction(db);
  Statement insert = db.prepare(
      "INSERT INTO AuditTrail (Sequence, AtUtc, UserName, Workstation, Action, TableName, RecordKey, Field,"
      " OldValue, NewValue, Reason, PreviousHash, Hash) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
  for (int i = 1; i <= kTrailRows; ++i) {
    insert.bindAll({i, AuditTimeText(start.addSecs(i * step)), UserName(i), "lab-pc-1", actions[i % actions.size()],
                    "CliniExamList", QString("\\Clini\\2026\\%1.dat 管%2 病人%3").arg(i / 128).arg(i % 128).arg(i),
                    "实测值", "85.2 pg/mL", "86.0 pg/mL", "录入错误", "stand-in", "stand-in"});
    insert.step();
    insert.reset();
  }
  transaction.commit();
}

struct Trail {
  QTemporaryDir dir;
  ResultsDatabase results{DataPaths(dir.path())};
  ManualClock clock{QDateTime(QDate(2026, 12, 31), QTime(12, 0))};
  Trail() {
    results.start();
    FillTrail(results.db());
  }
};

Trail& MillionRowTrail() {
  static Trail trail;
  return trail;
}

void BM_OpenTrailWindow(benchmark::State& state) {
  Trail& trail = MillionRowTrail();
  for (auto _ : state) {
    AuditTrailBrowser browser(trail.results.db(), trail.clock);
    const QStringList users = browser.users();
    if (users.size() != kUsers || !browser.query(browser.defaultChoice()) || browser.rows().empty())
      state.SkipWithError("the window did not open on the last month");
    benchmark::DoNotOptimize(browser.rows().data());
  }
}

void BM_FilterOneMonthOneUser(benchmark::State& state) {
  Trail& trail = MillionRowTrail();
  AuditTrailBrowser browser(trail.results.db(), trail.clock);
  const AuditTrailChoice june{QDate(2026, 6, 1), QDate(2026, 6, 30), UserName(3), {}, {}};
  size_t shown = 0;
  for (auto _ : state) {
    if (!browser.query(june) || browser.rows().empty()) state.SkipWithError("the filter picked nothing");
    shown = browser.rows().size();
  }
  state.counters["rows"] = double(shown);
}

}  // namespace

BENCHMARK(BM_OpenTrailWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOneMonthOneUser)->Unit(benchmark::kMillisecond);
