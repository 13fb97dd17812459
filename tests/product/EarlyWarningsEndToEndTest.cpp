// Early warnings of a product run against tubalyx-sim: a reacting negative control, a standard
// pair whose onsets split, a control whose signal rises, readings lost while the reader is away
// and an incubator too warm for five minutes, each raised while the run goes on, written once
// to the operation log, and the run still ending on time.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimulatedInstrument.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "db/ResultsDatabase.h"
#include "db/RunWarningTable.h"
#include "instrument/AcquisitionSession.h"
#include "instrument/SerialLink.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "product/ProductRun.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;

// Standards 0.125 (tubes 1, 2), 0.5 (3, 4) and 2 EU/mL (5, 6), negative controls 7 and 8.
// The 0.5 EU/mL pair reacts at 700 and 1100 s; control 7 reacts at 900 s; control 8 mists
// over (its reading rises by 1 % of its baseline a minute). The reader vanishes at the 25th
// presence question for 40 s, before any tube reacts (an onset among lost readings is no
// onset), and the incubator stands at 38.6 °C from 310 to 600 s.
QString Scenario() {
  QString ini = "[instrument]\nclock=readings\nserial=RVD-1702-0318\nmodules=16\nheader=1\n"
                "[temperature]\npoints=0:37.0 300:37.0 310:38.6 600:38.6 610:37.0\n";
  const int onsets[] = {1400, 1450, 700, 1100, 600, 610, 900};
  for (int tube = 1; tube <= 7; ++tube)
    ini += QString("[well.%1]\nbaseline=3000\nonset=%2\nslope=0.2\n").arg(tube).arg(onsets[tube - 1]);
  ini += "[well.8]\nbaseline=3000\ndrift=0.01\n";
  return ini + "[fault.1]\nkind=vanish\ncommand=6\nfrom=25\nreturn=40000\n";
}

bool Raised(const EarlyWarnings& warnings, WarningKind kind) {
  for (const EarlyWarning& w : warnings.all())
    if (w.kind == kind) return true;
  return false;
}

QList<WarningKind> KindsAt(const EarlyWarnings& warnings, int tube) {
  QList<WarningKind> kinds;
  for (const EarlyWarning& w : warnings.all())
    if (w.tubes.contains(tube)) kinds << w.kind;
  return kinds;
}

}  // namespace

TEST(ProductEndToEnd, EarlyWarningsAreRaisedDuringTheRunAndLoggedOnce) {
  SimulatedInstrument sim(Scenario(), kScale);
  ASSERT_TRUE(sim.started());
  setTimeScaleForTesting(kScale);
  qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
  TempDataFolder folder;
  ConfigureTextLogs(folder.paths().databaseFolder());
  folder.paths().createFolders();
  ResultsDatabase database(folder.paths());
  database.start();
  ManualClock clock(QDateTime(QDate(2017, 5, 3), QTime(9, 41, 7)));
  OperationLog log(folder.paths().logDatabase(), clock);
  InstallOperationLog(&log);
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
  SerialLink link(state);
  state.instrumentPort = 1;
  state.instrumentSerial = "RVD-1702-0318";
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
  // The control's reaction is told long before the end: at its onset, a reading or two later.
  const bool controlTold = RunEventsUntil([&] { return Raised(run.warnings(), WarningKind::ControlReacted); }, 200000);
  const int toldAtPolls = run.completedPolls();
  const bool ended = RunEventsUntil([&] { return session.state() == AcquisitionSession::State::Ended; }, 200000);
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1);
  InstallOperationLog(nullptr);
  ASSERT_TRUE(ended) << "polls: " << run.completedPolls() << ", lost slots: " << session.lostSlots();
  ASSERT_TRUE(controlTold);
  EXPECT_LT(toldAtPolls, 110) << "told at poll " << toldAtPolls;
  EXPECT_GE(session.lostSlots(), 2);
  EXPECT_EQ(run.readingCount(1), 180) << "the warnings cost the run no reading";

  const EarlyWarnings& warnings = run.warnings();
  const struct {
    int tube;
    QList<WarningKind> kinds;
  } expected[] = {
      {1, {WarningKind::ReadingsMissing}},
      {2, {WarningKind::ReadingsMissing}},
      {3, {WarningKind::ReplicateSplit, WarningKind::ReadingsMissing}},
      {4, {WarningKind::ReplicateSplit, WarningKind::ReadingsMissing}},
      {5, {WarningKind::ReadingsMissing}},
      {6, {WarningKind::ReadingsMissing}},
      {7, {WarningKind::ControlReacted, WarningKind::ReadingsMissing}},
      {8, {WarningKind::AbnormalCurve, WarningKind::ReadingsMissing}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.tube);
    QList<WarningKind> kinds = KindsAt(warnings, e.tube);  // in the order the kinds are declared
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, e.kinds);
  }
  int temperatureWarnings = 0;
  for (const EarlyWarning& w : warnings.all()) temperatureWarnings += w.kind == WarningKind::Temperature;
  EXPECT_EQ(temperatureWarnings, 1);

  // Each warning once in the operation log, the tubes that lost readings together on one line.
  QStringList lines;
  for (const LogEntry& entry : log.entriesNewestFirst())
    if (entry.text.startsWith("预警：")) lines.prepend(entry.text);
  EXPECT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.filter("阴性对照达限：第7管").size(), 1);
  EXPECT_EQ(lines.filter("平行管差异过大：第3、4管").size(), 1);
  EXPECT_EQ(lines.filter("曲线异常：第8管").size(), 1);
  EXPECT_EQ(lines.filter("读数缺失：第1、2、3、4、5、6、7、8管").size(), 1);
  EXPECT_EQ(lines.filter("温度超出37±1℃：38.6℃").size(), 1);

  // Kept with the run under its test time, for the analysis window and the printed report.
  const QList<StoredRunWarning> stored = StoredRunWarnings(
      database.db(), kProductRunMode, run.startedAt().toString("yyyy-MM-dd_hh:mm:ss"));
  ASSERT_EQ(stored.size(), warnings.all().size());
  for (qsizetype i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].text, warnings.all()[i].text);
}
