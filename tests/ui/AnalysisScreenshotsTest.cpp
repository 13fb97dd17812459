// Pictures of the clinical analysis for the README: a demonstration run's samples (the tubes of
// the simulator's demo scenario, the demo lots' curves imported as the curve import does) are
// stored through the real SampleStore, then the analysis window and the record editor are
// grabbed. Runs only when TUBALYX_SCREENSHOT_DIR names the folder for the pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "TempDataFolder.h"
#include "base/SiteSettings.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "clinical/Evaluation.h"
#include "clinical/SampleStore.h"
#include "curves/CurveImport.h"
#include "DemoScenario.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"
#include "kinetics/AssayItems.h"
#include "kinetics/ClinicalConcentration.h"
#include "log/TextLog.h"
#include "ui/AuditTrailFrm.h"
#include "ui/CliniExamFrm2.h"
#include "ui/EditCliniDataFrm.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

// One sample of the demo run, stored in two wells. It holds the name stored for the sample, the
// scenario curve both tubes follow, the concentration that places that curve's onset, and the
// level a tube reads before it turns.
struct DemoSample {
  const char* name;
  const char* curve;  // the scenario's curve, or "" for a tube that never turns
  double conc;
  int baseline;
};

// Wells 1 to 20 of the demo scenario, in pairs.
const DemoSample kSamples[] = {
    {"质控阳性+", "endotoxin", 0.5, 3400}, {"质控阴性-", "", 0, 3500},     {"王芳", "endotoxin", 0.02, 3100},
    {"李强", "endotoxin", 0.08, 3300},     {"赵敏", "endotoxin", 0.3, 3600}, {"质控阳性+", "glucan", 100, 3800},
    {"质控阴性-", "", 0, 3900},            {"陈静", "glucan", 15, 3200},     {"刘洋", "glucan", 60, 3500},
    {"周伟", "glucan", 250, 3400}};

// The simulator's tube: 1 until the onset, then 1 - 0.05·e^(slope·minutes past it), never below 0.3.
Readings Tube(const QList<SimulatedCurve>& curves, const DemoSample& s, int count, double wobble) {
  // With no curve of that name, as for a negative control's empty curve, the onset stays at 1e9 s.
  // That is far past the last tick, so every reading stays at the baseline and the 0.2 slope is
  // never used.
  double onset = 1e9, slope = 0.2;
  for (const SimulatedCurve& c : curves)
    if (c.name == s.curve) {
      // The onset in seconds comes from the curve's log-log line. For example, with a=2, b=-0.5
      // and conc 0.01, log10 gives -2 and 10^(2+1) is 1000 s. A wobble of 1.03 makes the second
      // tube of a pair turn 3 % later.
      onset = std::pow(10, c.a + c.b * std::log10(s.conc)) * wobble;
      slope = c.slope;
    }
  // There is one reading per tick k, and tick k falls 10·k seconds into the run.
  std::vector<std::int32_t> v;
  for (int k = 1; k <= count; ++k) {
    // This is the number of minutes past the onset, and it is negative before the onset. With an
    // onset of 1000 s and k=130, it gives (1300-1000)/60 = 5 minutes.
    const double past = (10.0 * k - onset) / 60;
    // At 5 minutes with slope 0.2, the ratio is 1-0.05·e^1 ≈ 0.864. Steeper or later points are
    // held at 0.3.
    const double r = past < 0 ? 1 : std::max(0.3, 1 - 0.05 * std::exp(slope * past));
    // Adding (k % 3) - 1 gives -1, 0 or +1 in turn. For example, a baseline of 3100 times 0.864
    // gives about 2678, plus or minus 1.
    v.push_back(int(std::lround(s.baseline * r + (k % 3) - 1)));
  }
  return Readings::fromValues(v);
}

// A grab that cannot be written fails the test without stopping it, and the failure message gives
// the target path.
void Save(QWidget* widget, const QString& name) {
  const QString path = qEnvironmentVariable("TUBALYX_SCREENSHOT_DIR") + "/" + name;
  EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

TEST(AnalysisScreenshots, DemoRun) {
  // Without the folder variable the picture paths would have no directory, so the whole test is
  // skipped.
  if (qEnvironmentVariableIsEmpty("TUBALYX_SCREENSHOT_DIR")) GTEST_SKIP() << "TUBALYX_SCREENSHOT_DIR not set";
  TempDataFolder folder;
  // The folders must exist before the text logs and the results database are placed inside them.
  folder.paths().createFolders();
  ConfigureTextLogs(folder.paths().databaseFolder());
  ResultsDatabase results(folder.paths());
  results.start();
  ScriptedPrompter prompter;
  const QList<SimulatedCurve> curves = ReadScenarioCurves(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/demo.ini");
  QString lpsLot, bgLot;
  for (const SimulatedCurve& curve : curves) {
    // Each scenario curve must give a demo lot. The glucan lot is kept in bgLot and every other
    // lot in lpsLot, for the sample records below.
    const std::optional<DemoLot> lot = DemoLotFor(curve, QDate(2026, 12, 1));
    ASSERT_TRUE(lot);
    (lot->item == kGlucanItem ? bgLot : lpsLot) = lot->lot;
    const QStringList files = WriteDemoCurveSet(folder.file("curves"), *lot);
    ASSERT_FALSE(files.isEmpty());
    // The first written file is passed to importSetOf, so the curves reach the database as a real
    // curve import stores them.
    CurveImport(results.db(), folder.paths(), prompter, "TEVO").importSetOf(files.first());
  }

  SiteSettings settings;
  const QList<CliniExamStdRow> stored = LoadCliniExamStd(results.db());
  DiagnosticList notes;
  // The curves are read back from the database, so the samples are judged against exactly what the
  // import stored. Any findings gather in notes.
  const ClinicalCurveSet curveSet(ClinicalCurveRows(stored), notes);
  const ClinicalConcentration concentration(curveSet, settings, notes);
  const Evaluation evaluation(concentration, "02-0318");
  SampleStore store(results.db(), folder.paths(), evaluation, prompter, "TEVO", SystemClock::instance());
  // beginRun must come before store, because the run's date and time are used for every sample
  // stored after it.
  store.beginRun("2026-12-12", "09:30:05");
  int tube = 1, sequence = 1;
  for (const DemoSample& s : kSamples) {
    // A negative control has no curve, so its item comes from its place in the run. The tube
    // numbers go 1, 3, 5, and so on. The first negative control lands on tube 3 (endotoxin) and
    // the second on tube 13, which is past 10 (glucan).
    const bool glucan = QString(s.curve) == "glucan" || (QString(s.curve).isEmpty() && tube > 10);
    // Glucan tubes get 360 ten-second readings (60 minutes) and endotoxin tubes get 450 (75
    // minutes).
    const int count = glucan ? 360 : 450;
    RunSample sample;
    sample.record = {QString::number(tube), s.name, tube % 4 ? "男" : "女", QString::number(30 + tube), "MR0" + QString::number(4400 + tube),
                     "内科", QString::number(2100 + tube), QString::number(tube), "S" + QString::number(sequence),
                     "1", glucan ? kGlucanItem : kEndotoxinItem, "", "2026-12-12", glucan ? "血浆" : "血浆", "张医生",
                     "2027-06", glucan ? bgLot : lpsLot, "TEVO", QString::number(sequence), "02-0318", "", "", "", ""};
    // The third slot is left empty, and tubeCount says that only the first two tubes are used.
    sample.tubes = {Tube(curves, s, count, 1.0), Tube(curves, s, count, 1.03), Readings()};
    sample.tubeCount = 2;
    store.store(sample);
    // Each sample takes two wells, so tube advances by 2 while sequence counts samples.
    tube += 2;
    ++sequence;
  }

  ui::TCliniExamFrm2 window(results.db(), folder.paths(), settings, prompter, "TEVO");
  window.show();
  auto* times = window.findChild<QComboBox*>("检测时间");
  times->setFocus();
  // One Down moves the test-time box from its first entry to the run just stored.
  QTest::keyClick(times, Qt::Key_Down);
  QTableView* grid = window.grid();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 0)).center());
  Save(&window, "analysis-results.png");

  // The context menu sent at the bottom blocks in its own event loop. This outer timer fires
  // inside that loop and picks the first entry, which opens the record editor. The inner 100 ms
  // timer then fires inside the editor's modal loop, grabs it and dismisses it.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(100, [&] {
      auto* editor = qobject_cast<ui::TEditCliniDataFrm*>(QApplication::activeModalWidget());
      ASSERT_TRUE(editor);
      Save(editor, "analysis-editor.png");
      editor->reject();
    });
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  const QPoint at = grid->visualRect(grid->model()->index(3, 0)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  // sendEvent returns only after the menu and the editor it opened have both closed.
  QApplication::sendEvent(grid->viewport(), &event);

  QTabBar* bar = window.findChild<QTabWidget*>()->tabBar();
  // The second tab holds the curve plot for the chosen run.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  Save(&window, "analysis-curves.png");

  ui::TAuditTrailFrm trail(results.db(), SystemClock::instance(), prompter);
  trail.show();
  Save(&trail, "audit-trail.png");
}

}  // namespace
