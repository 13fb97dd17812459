// How fast the client gets through measurement cycles against the simulated reader when the
// instrument's waits are scaled down to almost nothing (protocol overhead), and what parsing
// one full readings answer costs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "base/RunState.h"
#include "base/TimeScale.h"
#include "instrument/InstrumentReplies.h"
#include "instrument/MachineTimer.h"
#include "instrument/MeasurementCycle.h"
#include "instrument/SerialLink.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {

// The same factor goes to the simulator through its environment and to this process through
// setTimeScaleForTesting, so both sides scale their waits alike.
constexpr double kBenchScale = 0.001;

// The reply is the header, then for each module a '$', kWellsPerModule zero-padded five-digit
// values each followed by a comma, and a '#', then a closing '*'. Module 1, position 2, for
// example, gives 03010.
QString FullReadingsAnswer() {
  QString reply = "$RVD128#";
  for (int k = 0; k < kModuleCount; ++k) {
    reply += u'$';
    for (int g = 0; g < kWellsPerModule; ++g) reply += QStringLiteral("%1,").arg(3000 + k * 8 + g, 5, 10, QChar(u'0'));
    reply += u'#';
  }
  return reply + u'*';
}

void BM_ParseFullReadingsAnswer(benchmark::State& state) {
  const QString reply = FullReadingsAnswer();
  for (auto _ : state) benchmark::DoNotOptimize(ParseReadings(reply));
}
BENCHMARK(BM_ParseFullReadingsAnswer);

// Every well holds a tube; cycles follow each other without waiting for the 10 s tick.
void BM_CyclesAgainstSimulator(benchmark::State& state) {
  QTemporaryDir dir;
  // Well w gets baseline 3000 + w and onset 600 + 10 w, so well 3 gets 3003 and 630.
  QString scenario = "[instrument]\nserial=RVD-1702-0318\n";
  for (int well = 1; well <= kWellCount; ++well)
    scenario += QStringLiteral("[well.%1]\nbaseline=%2\nonset=%3\nnoise=4\n").arg(well).arg(3000 + well).arg(600 + well * 10);
  QFile file(dir.filePath("bench.ini"));
  file.open(QIODevice::WriteOnly);
  file.write(scenario.toUtf8());
  file.close();
  QDir(dir.path()).mkpath("DataBaseFiles");
  ConfigureTextLogs(dir.filePath("DataBaseFiles"));

  QProcess sim;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TUBALYX_TIME_SCALE", QString::number(kBenchScale));
  sim.setProcessEnvironment(env);
  sim.start(TUBALYX_SIM_PATH, {file.fileName(), "--link", dir.filePath("com")});
  // Waits up to 10 s for the simulator's first output.
  if (!sim.waitForReadyRead(10000)) {
    state.SkipWithError("simulator did not start");
    return;
  }
  setTimeScaleForTesting(kBenchScale);
  // Set before the link is opened on port 1.
  qputenv("TUBALYX_COM1", dir.filePath("com").toLocal8Bit());

  RunState run;
  SerialLink link(run);
  if (!link.open(1)) {
    state.SkipWithError("cannot open the simulator's port");
    return;
  }
  int completed = 0;
  MachineTimer steps;
  MeasurementCycle cycle(AcquisitionKind::Clinical, run, link, [&](const CycleData&) { ++completed; });
  for (auto _ : state) {
    // Each iteration starts one cycle and pumps the event loop until the callback has counted it,
    // so one iteration is exactly one finished cycle.
    const int target = completed + 1;
    steps.run(cycle);
    while (completed < target) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.SetItemsProcessed(completed);
  // kIsRate divides the completed count by the elapsed time, giving cycles per second.
  state.counters["cycles_per_s"] = benchmark::Counter(completed, benchmark::Counter::kIsRate);
  link.close();
  sim.terminate();
  sim.waitForFinished(3000);
  // Points the text logs back to a relative folder before the temporary one is removed.
  ConfigureTextLogs("DataBaseFiles");
}
// Uses real time because the cycle waits in the event loop rather than on the CPU, with at least 2
// s per run.
BENCHMARK(BM_CyclesAgainstSimulator)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
