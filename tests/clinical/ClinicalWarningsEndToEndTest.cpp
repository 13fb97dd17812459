// Early warnings of a clinical run against tubalyx-sim: the run, its store and the acquisition
// session as the window wires them, on a pseudo-terminal at a small time scale. A reacting
// negative control, a pair whose tubes react far apart, a misted tube, readings lost while the
// reader is away and a warm incubator are each raised while the run goes on, logged once and
// kept with the run.
#include <gtest/gtest.h>

#include "RunFixture.h"
#include "SimulatedInstrument.h"
#include "base/RunState.h"
#include "base/SiteSettings.h"
#include "base/TimeScale.h"
#include "clinical/ClinicalRun.h"
#include "clinical/Evaluation.h"
#include "clinical/SampleStore.h"
#include "db/ResultsDatabase.h"
#include "db/RunWarningTable.h"
#include "instrument/AcquisitionSession.h"
#include "instrument/SerialLink.h"
#include "kinetics/AssayItems.h"
#include "kinetics/ClinicalConcentration.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;

// Well 1 a negative control reacting at 900 s; wells 3 and 4 a pair reacting at 600 and 1000 s;
// well 6 misting over; the reader away for 40 s from the 40th presence question; the
// incubator at 35.5 °C from 200 to 400 s.
QString Scenario() {
  return "[instrument]\nclock=readings\nserial=RVD-1801-0001\nmodules=16\nheader=1\n"
         "[temperature]\npoints=0:37.0 190:37.0 200:35.5 400:35.5 410:37.0\n"
         "[well.1]\nbaseline=3000\nonset=900\nslope=0.2\n"
         "[well.3]\nbaseline=3000\nonset=600\nslope=0.2\n"
         "[well.4]\nbaseline=3000\nonset=1000\nslope=0.2\n"
         "[well.6]\nbaseline=3000\ndrift=0.01\n"
         "[fault.1]\nkind=vanish\ncommand=6\nfrom=40\nreturn=40000\n";
}

class ClinicalWarningsEndToEnd : public RunFixtureBase, public ::testing::Test {};

}  // namespace

TEST_F(ClinicalWarningsEndToEnd, WarningsAreRaisedWhileTheRunGoesOnAndKeptWithIt) {
  SimulatedInstrument sim(Scenario(), kScale);
  ASSERT_TRUE(sim.started());
  setTimeScaleForTesting(kScale);
  qputenv("TUBALYX_COM1", sim.device().toLocal8Bit());
  folder.paths().createFolders();
  ResultsDatabase database(folder.paths());
  database.start();
  fill(1, "质控阴性-", kGlucanItem, 1);
  fill(3, "甲", kGlucanItem, 2);
  fill(6, "乙", kGlucanItem, 1);
  ClinicalCurveSet curves;
  SiteSettings settings;
  DiagnosticList notes;
  ClinicalConcentration concentration(curves, settings, notes);
  Evaluation evaluation(concentration, "18-01-001");
  RunState state;
  SerialLink link(state);
  state.instrumentPort = 1;
  state.instrumentSerial = "RVD-1801-0001";
  AcquisitionSession session(AcquisitionKind::Clinical, state, link, prompter, clock);
  SampleStore store(database.db(), folder.paths(), evaluation, session.prompter(), "王", clock);
  ClinicalRun run(table, store, clock, session.prompter(), "王");
  readingCount = [&](int w) { return run.readingCount(w); };
  session.setClient(&run);
  session.setIntervalMs(10000);
  session.open(true);
  ASSERT_TRUE(RunEventsUntil([&] { return session.canStart(); }, 30000));
  run.start();
  store.beginRun("2017-05-12", "08:30:15");
  ASSERT_TRUE(session.start());
  const auto told = [&](WarningKind kind) {
    for (const EarlyWarning& w : run.warnings().all())
      if (w.kind == kind) return true;
    return false;
  };
  const bool allTold = RunEventsUntil(
      [&] {
        return told(WarningKind::ControlReacted) && told(WarningKind::ReplicateSplit) &&
               told(WarningKind::AbnormalCurve) && told(WarningKind::ReadingsMissing) && told(WarningKind::Temperature);
      },
      120000);
  const int cycles = run.cycleCount();
  prompter.answerQuestions({true});
  session.requestStop();
  RunEventsUntil([&] { return session.state() == AcquisitionSession::State::Ended; }, 20000);
  qunsetenv("TUBALYX_COM1");
  setTimeScaleForTesting(1);
  ASSERT_TRUE(allTold) << "cycles: " << run.cycleCount() << ", lost slots: " << session.lostSlots();
  EXPECT_LT(cycles, 150) << "told long before the samples' time is over";

  const EarlyWarnings& warnings = run.warnings();
  EXPECT_TRUE(warnings.tubeText(1).contains("阴性对照达限"));
  EXPECT_TRUE(warnings.tubeText(3).contains("平行管差异过大"));
  EXPECT_TRUE(warnings.tubeText(4).contains("平行管差异过大"));
  EXPECT_TRUE(warnings.tubeText(6).contains("曲线异常"));
  EXPECT_FALSE(warnings.tubeText(1).contains("曲线异常"));
  EXPECT_TRUE(warnings.tubeText(2).isEmpty());

  const QStringList lines = logTexts().filter("预警：");
  EXPECT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.filter("读数缺失：第1、3、4、6管").size(), 1);
  EXPECT_EQ(lines.filter("温度超出37±1℃：35.5℃").size(), 1);
  const QList<StoredRunWarning> stored = StoredRunWarnings(database.db(), kClinicalRunMode, "2017-05-12_08:30:15");
  ASSERT_EQ(stored.size(), warnings.all().size());
  for (qsizetype i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].text, warnings.all()[i].text);
}
