// What the audit trail adds to storing one clinical sample at the end of its measuring time:
// the row with one creation row per filled field, in the store's one transaction, against the
// same row stored alone.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "clinical/ClinicalAudit.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

// A sample row as the acquisition fills it (24 filled columns).
CliniExamListRow SampleRow(int i) {
  return {{"姓名", QString("病人%1").arg(i)}, {"性别", "男"},          {"年龄", "40"},         {"病历号", "B1"},
          {"科别", "内科"},                   {"住院号", "Z1"},        {"床号", "3"},          {"样品批号", "S7"},
          {"稀释倍数", "1"},                  {"检测项目", "真菌葡聚糖"}, {"质控品效价", "80"},  {"送检日期", "2026-12-12_09:30:05"},
          {"样品品种", "血浆"},               {"送检医生", "李"},      {"试管编号", QString::number(i % 128 + 1)},
          {"有效期", "2027-04"},              {"试剂批号", "G2612"},   {"检验员", "TEVO"},     {"平均时间", "1234"},
          {"实测值", "85.2 pg/mL"},           {"变异系数", "0.012"},   {"数据串3", "7"},       {"仪器序列号", "02-0318"},
          {"DataFilePath", "\\Clini\\202612\\2026-12-12_093005.dat"}};
}

void StoreSamples(benchmark::State& state, bool withAudit) {
  QTemporaryDir dir;
  ResultsDatabase results{DataPaths(dir.path())};
  results.start();
  Database& db = results.db();
  AuditActor actor;
  actor.user = "TEVO";
  actor.at = QDateTime(QDate(2026, 12, 12), QTime(10, 45), Qt::UTC);
  int i = 0;
  for (auto _ : state) {
    Transaction transaction(db);
    if (withAudit)
      InsertAuditedResult(db, SampleRow(i), actor);
    else
      InsertCliniExamList(db, SampleRow(i));
    transaction.commit();
    ++i;
  }
}

void BM_StoreSampleAlone(benchmark::State& state) { StoreSamples(state, false); }
void BM_StoreSampleWithItsAuditRows(benchmark::State& state) { StoreSamples(state, true); }

}  // namespace

BENCHMARK(BM_StoreSampleAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSampleWithItsAuditRows)->Unit(benchmark::kMillisecond);
