// The core work of one 10 s tick of a full clinical run (450 readings per well, the most it
// keeps): the instrument's three answers parsed, one reading per well added to the tables,
// and the sample pass with live results for 64 samples.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "clinical_fixture.h"
#include "instrument/InstrumentReplies.h"

namespace {

using namespace bench;

QString ReadingsAnswer(int q) {
  QString answer = "$RVD128#";
  for (int m = 0; m < kWellCount / 8; ++m) {
    QString segment = "$";
    for (int j = 1; j <= 8; ++j)
      segment += QString::number(Reading(8 * m + j, q)).rightJustified(5, '0') + (j < 8 ? "," : " ");
    answer += segment + "#";
  }
  return answer + "*";
}

QString PresenceText() {
  QString answer;
  for (int w = 1; w <= kWellCount; ++w) answer += w < kWellCount ? "1," : "1*";
  return answer;
}

void BM_ClinicalTick(benchmark::State& state) {
  FullRun full;
  const QString readings = ReadingsAnswer(kFullRunReadings);
  const QString presence = PresenceText();
  const QString temperature = "$T0100  370 00#*";
  for (auto _ : state) {
    state.PauseTiming();
    ClinicalRun run = full.run;  // every tick starts from the same full run
    state.ResumeTiming();
    benchmark::DoNotOptimize(run.timeIsUp());
    run.tickPass();
    CycleData data;
    data.temperatureAnswer = temperature;
    data.readingsAnswer = readings;
    data.presenceAnswer = presence;
    data.temperatureDigits = TemperatureDigits(temperature);
    data.readings = ParseReadings(readings).value().readings;
    data.present = ParsePresence(presence).value().present;
    run.cycleCompleted(data);
  }
  int live = 0;
  for (int w = 1; w <= kWellCount; ++w) live += !full.table.cell(w, TubeColumn::Result).isEmpty();
  state.counters["live_results"] = live;
  state.counters["samples"] = full.run.samples().size();
  state.counters["readings_per_well"] = full.run.readingCount(1);
}
BENCHMARK(BM_ClinicalTick)->Unit(benchmark::kMillisecond);

// The live results alone for 64 pairs whose tubes hold three hours of readings (1 080 each),
// more than a clinical run keeps: how the judging grows with the length of the strings.
void BM_LiveResults3Hours(benchmark::State& state) {
  FullRun full;
  constexpr int kReadings = 1080;
  std::vector<RunSample> samples;
  for (int s = 0; s < kWellCount / 2; ++s) {
    RunSample sample = full.run.samples().at(s);
    for (int j = 0; j < 2; ++j) {
      std::vector<std::int32_t> values;
      for (int q = 1; q <= kReadings; ++q) values.push_back(Reading(sample.firstRow + j, q));
      sample.tubes[j] = Readings::fromValues(values);
    }
    samples.push_back(sample);
  }
  for (auto _ : state)
    for (const RunSample& sample : samples) benchmark::DoNotOptimize(full.judge.liveResult(sample));
  state.counters["samples"] = samples.size();
}
BENCHMARK(BM_LiveResults3Hours)->Unit(benchmark::kMillisecond);

}  // namespace
