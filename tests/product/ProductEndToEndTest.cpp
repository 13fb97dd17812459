// A whole product run against tubalyx-sim with the product scenario at a small time scale:
// standards of known concentrations on a log-log line, samples with spiked twins, controls.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "SimulatedInstrument.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "db/ResultsDatabase.h"
#include "db/TestHeadListTable.h"
#include "instrument/AcquisitionSession.h"
#include "kinetics/Diagnostics.h"
#include "instrument/SerialLink.h"
#include "log/TextLog.h"
#include "kinetics/NumberText.h"
#include "product/CurveInversion.h"
#include "product/JudgeRun.h"
#include "product/ProductAnalysis.h"
#include "product/ProductOnset.h"
#include "product/ProductRun.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;
constexpr double kLineA = 3.0, kLineB = -0.3;  // the scenario's curve
// The tubes of the scenario and their concentrations as the instrument's tubes react.
const double kTubeConcentration[] = {0.03125, 0.03125, 0.25, 0.25, 2,   2,   0.1, 0.1,
                                     0.6,     0.6,     0.05, 0.05, 0.55, 0.55, 0.5, 0.5};

double ScenarioOnset(double c) { return std::pow(10.0, kLineA + kLineB * std::log10(c)); }

QString Scenario() {
  QFile file(QStringLiteral(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/product.ini"));
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

// The plan the scenario describes, laid out by the wizard.
void FillPlan(TubePlan& plan) {
  FillRequest standards;
  standards.kind = TubeKind::Standard;
  standards.standardLot = "EC1";
  standards.firstConcentration = "0.03125";
  standards.dilutionFactor = "0.125";
  standards.levels = "3";
  FillRequest a;
  a.kind = TubeKind::Sample;
  a.startTube = plan.fill(standards).newStartTube;
  a.sampleName = "A";
  a.sampleDilution = "10";
  a.spike = "0.5";
  FillRequest b = a;
  b.startTube = plan.fill(a).newStartTube;
  b.sampleName = "B";
  b.sampleDilution = "4";
  FillRequest positive;
  positive.kind = TubeKind::PositiveControl;
  positive.startTube = plan.fill(b).newStartTube;
  positive.positiveConcentration = "0.5";
  FillRequest negative;
  negative.startTube = plan.fill(positive).newStartTube;
  plan.fill(negative);
}

// The readings answer (1-based) each stored reading of a tube came from: the n-th answer shows
// the tube at run second 10·n, while the program dates its k-th reading at 10·k, so an answer
// lost to the run moves every later reading one step early on the program's clock, unless the
// session counted its slot as lost.
std::vector<int> SourceAnswers(const std::vector<int>& stored, const SimulatedInstrument::Sent& sent, int tube) {
  std::vector<int> sources;
  qsizetype answer = 0;
  for (size_t k = 0; k < stored.size(); ++k) {
    const int reading = stored[k];
    // A slot lost under load carries the tube's last reading forward: it came from the same answer.
    if (k > 0 && reading == stored[k - 1]) {
      sources.push_back(sources.back());
      continue;
    }
    while (answer < sent.readings.size() && sent.readings[answer][tube - 1] != reading) ++answer;
    if (answer == sent.readings.size()) break;
    sources.push_back(int(++answer));
  }
  return sources;
}

// The program's onset T (reading k + fraction, times 10) on the instrument's clock.
double InstrumentSeconds(int onset, const std::vector<int>& sources) {
  const double k = onset / 10.0;
  const int before = int(std::floor(k));
  const double fraction = k - before;
  const int from = sources[size_t(before - 1)], to = sources[size_t(before)];
  return 10.0 * (from + fraction * (to - from));
}

}  // namespace

TEST(ProductEndToEnd, KnownSeriesReadsBackWithItsOnsetsAndConcentrations) {
  SimulatedInstrument sim(Scenario(), kScale);
  ASSERT_TRUE(sim.started());
  setTimeScaleForTesting(kScale);
  qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
  TempDataFolder folder;
  ConfigureTextLogs(folder.paths().databaseFolder());
  folder.paths().createFolders();
  ResultsDatabase database(folder.paths());
  database.start();
  // The reference curve: the scenario's line with a slight bend, so it gives live values.
  NarrowText::writeLines(folder.paths().standardFolder() + "/R1_EC1.std",
                         {"d", "o", "R1", "s", "EC1", "w", "r", "37", "405", "3", "-0.3", "0.001", "-0.999",
                          "0.03125", "2", "95", "TTR_P", "0"});
  RunState state;
  ScriptedPrompter prompter;
  TubePlan plan;
  FillPlan(plan);
  ASSERT_EQ(plan.namedRows(), 18);
  ManualClock clock(QDateTime(QDate(2017, 5, 3), QTime(9, 41, 7)));
  // The run is driven by the same session as the acquisition window's: it wires the link's
  // chunks to the cycle, counts a cycle still open at the next tick as a lost slot and ends the
  // run by the run's own stop rule.
  SerialLink link(state);
  state.instrumentPort = 1;
  AcquisitionSession session(AcquisitionKind::Product, state, link, prompter, clock);
  ProductRun run(plan, database.db(), folder.paths(), clock, session.prompter(), "王");
  ProductRunSetup setup;
  setup.reagentLot = "R1";
  setup.standardLot = "EC1";
  setup.instrumentNumber = "1702-0318";
  run.start(setup);
  ASSERT_TRUE(run.referenceCurve());
  session.setClient(&run);
  session.setIntervalMs(setup.intervalSeconds * 1000);
  session.open(true);
  ASSERT_TRUE(RunEventsUntil([&] { return session.canStart(); }, 30000));
  ASSERT_TRUE(session.start());
  const bool ended = RunEventsUntil([&] { return session.state() == AcquisitionSession::State::Ended; }, 200000);
  RunEventsUntil([&] { return prompter.wasTold("采集时间到! "); }, 2000);  // told after the tick
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1);
  ASSERT_TRUE(ended) << "polls: " << run.completedPolls() << ", lost slots: " << session.lostSlots();
  EXPECT_TRUE(prompter.wasTold("采集时间到! "));

  // The row and the file.
  const auto row = LastTestHead(database.db());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->head[9], "405nm,Type: 1702-0318");
  const auto file = ReadProductDataFile(folder.paths().fromStoredPath(row->dataFilePath));
  ASSERT_TRUE(file);
  for (int tube = 1; tube <= 18; ++tube) {
    SCOPED_TRACE(tube);
    const auto& record = file->tubes[size_t(tube - 1)];
    EXPECT_EQ(record[1], plan.row(tube).name);
    EXPECT_EQ(record[3], plan.row(tube).dilution);
    EXPECT_EQ(record[4], plan.row(tube).concentration);
    EXPECT_EQ(record[6], "360");
    QStringList expected;
    for (int v : run.readings(tube)) expected << QString::number(v);
    EXPECT_EQ(record[7].split(' ', Qt::SkipEmptyParts), expected);
  }
  EXPECT_EQ(file->tubes[18][6], "0");
  EXPECT_EQ(file->tubes[128][1], "反应器温度记录");

  // Every reacting tube's live onset, on the instrument's clock, within one reading step of the
  // scenario's, and its live concentration the reference curve's value at that onset.
  const SimulatedInstrument::Sent sent = sim.sent();
  DiagnosticList notes;
  for (int tube = 1; tube <= 16; ++tube) {
    SCOPED_TRACE(tube);
    const std::vector<int> sources = SourceAnswers(run.readings(tube), sent, tube);
    ASSERT_EQ(sources.size(), run.readings(tube).size()) << "a reading that was never sent";
    const auto onset = run.liveOnset(tube);
    ASSERT_TRUE(onset);
    EXPECT_NEAR(InstrumentSeconds(*onset, sources), ScenarioOnset(kTubeConcentration[tube - 1]), 10);
    const double exact = *InvertForAnalysis(run.referenceCurve()->curve, *onset, notes).concentration;
    EXPECT_NEAR(run.liveResult(tube).concentration.toDouble(), exact, 0.0005);
  }
  EXPECT_FALSE(run.liveOnset(17));  // negative controls never turn
}

namespace {

// Standards 0.125, 0.5 and 2 EU/mL in duplicate on lg T = 2.9 - 0.3 lg C (95 % at 1482 s, 978 s
// and 645 s) and two negative controls, for 30 minutes. The reader is away from slot 92 for
// 200 s, across the 0.5 EU/mL standards' onsets.
QString OutageScenario() {
  QString ini = "[instrument]\nclock=readings\nserial=RVD-1702-0318\nmodules=16\nheader=1\n"
                "[temperature]\npoints=0:37.0\n[curves]\nendotoxin=2.9 -0.3\n";
  const double concentrations[] = {0.125, 0.125, 0.5, 0.5, 2, 2};
  for (int tube = 1; tube <= 6; ++tube)
    ini += QString("[well.%1]\nbaseline=3000\ncurve=endotoxin\nconc=%2\nslope=0.2\n").arg(tube).arg(concentrations[tube - 1]);
  ini += "[well.7]\nbaseline=3000\n[well.8]\nbaseline=3000\n";
  // The start handshake asks for the presence first: slot n's presence question is the (n+1)-th.
  return ini + "[fault.1]\nkind=vanish\ncommand=6\nfrom=93\nreturn=200000\n";
}

}  // namespace

// A standard whose onset fell while the reader was away: the run ends on time, the file lists
// the carried readings, and the analysis leaves the tubes out of the curve with the verdicts
// naming them as missing replicates.
TEST(ProductEndToEnd, StandardsWhoseOnsetFellInAnOutageAreMissingReplicates) {
  constexpr double kOutageScale = 0.02;
  SimulatedInstrument sim(OutageScenario(), kOutageScale);
  ASSERT_TRUE(sim.started());
  setTimeScaleForTesting(kOutageScale);
  qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
  TempDataFolder folder;
  ConfigureTextLogs(folder.paths().databaseFolder());
  folder.paths().createFolders();
  ResultsDatabase database(folder.paths());
  database.start();
  RunState state;
  ScriptedPrompter prompter;
  TubePlan plan;
  FillRequest standards;
  standards.kind = TubeKind::Standard;
  standards.standardLot = "EC1";
  standards.firstConcentration = "0.125";
  standards.dilutionFactor = "0.25";
  standards.levels = "3";
  FillRequest negative;
  negative.startTube = plan.fill(standards).newStartTube;
  plan.fill(negative);
  ASSERT_EQ(plan.namedRows(), 8);
  ManualClock clock(QDateTime(QDate(2017, 5, 3), QTime(9, 41, 7)));
  SerialLink link(state);
  state.instrumentPort = 1;
  state.instrumentSerial = "RVD-1702-0318";  // the reader that counts as back
  AcquisitionSession session(AcquisitionKind::Product, state, link, prompter, clock);
  ProductRun run(plan, database.db(), folder.paths(), clock, session.prompter(), "王");
  ProductRunSetup setup;
  setup.reagentLot = "R1";
  setup.standardLot = "EC1";
  setup.detectionMinutes = 30;
  run.start(setup);
  session.setClient(&run);
  session.setIntervalMs(setup.intervalSeconds * 1000);
  session.open(true);
  ASSERT_TRUE(RunEventsUntil([&] { return session.canStart(); }, 30000));
  ASSERT_TRUE(session.start());
  const bool ended = RunEventsUntil([&] { return session.state() == AcquisitionSession::State::Ended; }, 200000);
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1);
  ASSERT_TRUE(ended) << "polls: " << run.completedPolls() << ", lost slots: " << session.lostSlots();
  EXPECT_GE(session.lostSlots(), 20);

  const auto row = LastTestHead(database.db());
  ASSERT_TRUE(row);
  const auto file = ReadProductDataFile(folder.paths().fromStoredPath(row->dataFilePath));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->tubes[0][6], "180");
  EXPECT_EQ(file->lost[2], run.lostReadings(3));
  EXPECT_GE(file->lost[2].size(), 20u);

  ProductAnalysis analysis(folder.paths(), prompter);
  analysis.open(*file);
  const AnalysisGridRows& grid = analysis.grid();
  for (int tube : {3, 4}) EXPECT_EQ(grid[size_t(tube - 1)][GridColumn::Onset], kOnsetInGapMark) << tube;
  for (int tube : {1, 2, 5, 6})
    EXPECT_TRUE(ParseInteger(grid[size_t(tube - 1)][GridColumn::Onset]))
        << tube << ": " << grid[size_t(tube - 1)][GridColumn::Onset].toStdString();
  EXPECT_GT(analysis.lostReadingCounts()[0], 0);

  const RunVerdicts verdicts = JudgeRun(analysis, RunCriteria{});
  EXPECT_EQ(verdicts.overall, Verdict::Fail);
  const auto item = [&](const QString& start) {
    for (const CriterionVerdict& v : verdicts.items)
      if (v.criterion.startsWith(start)) return v;
    return CriterionVerdict{};
  };
  EXPECT_EQ(item("标准曲线").verdict, Verdict::Fail);
  EXPECT_TRUE(item("标准曲线").reason.contains("3、4 号管读数缺失")) << item("标准曲线").reason.toStdString();
  EXPECT_TRUE(item("标准品平行管").reason.contains("只有 0 管")) << item("标准品平行管").reason.toStdString();
}
