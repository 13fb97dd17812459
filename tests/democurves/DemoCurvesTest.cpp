#include <cmath>

#include "CurveFixture.h"
#include "DemoScenario.h"
#include "Scenario.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/Diagnostics.h"
#include "kinetics/OnsetTime.h"

using namespace tubalyx;

namespace {

const QString kScenario = QStringLiteral(TUBALYX_SOURCE_DIR "/tools/sim/scenarios/demo.ini");

// A tube's reading string after the simulated reader's model: 1 until turbidity builds up,
// 0.95 of the baseline at the onset, then 1 - 0.05 * e^(slope * minutes past onset).
QString SimulatedReadings(double onset, double slope, double seconds) {
  QString text;
  for (int i = 0; 10.0 * i <= seconds; ++i) {
    const double relative = std::max(0.3, 1.0 - 0.05 * std::exp(slope * (10.0 * i - onset) / 60.0));
    text += QString::number(std::lround(3000 * relative)) + ' ';
  }
  return text;
}

// The wells the scenario fills through a curve and a concentration.
QList<sim::Tube> ScenarioWells() {
  QList<sim::Tube> wells;
  for (const sim::Tube& tube : sim::Scenario::load(kScenario).tubes)
    if (tube.conc > 0) wells.append(tube);
  return wells;
}

class DemoCurvesTest : public CurveFixture {};

// The demonstration lots imported from their files give back the concentrations the simulated
// reader was told, through the real onset-time and concentration routines.
TEST_F(DemoCurvesTest, ImportedDemoLotsGiveTheScenarioConcentrations) {
  DiagnosticList notes;
  const QList<SimulatedCurve> curves = ReadScenarioCurves(kScenario);
  ASSERT_EQ(curves.size(), 2);
  QMap<QString, DemoLot> lots;
  for (const SimulatedCurve& curve : curves) {
    const std::optional<DemoLot> lot = DemoLotFor(curve, QDate(2026, 12, 1));
    ASSERT_TRUE(lot);
    lots[curve.name] = *lot;
    writeSet(*lot, folder.paths().curveDropFolder());
  }
  engine().importAtStartup(folder.paths().curveDropFolder());
  ASSERT_EQ(stored().size(), 10);  // both lots went in, each as one complete set
  const QList<CliniExamStdRow> rows = stored();
  const ClinicalCurveSet set(ClinicalCurveRows(rows), notes);
  SiteSettings settings;
  settings.lines[1] = settings.lines[2] = "1";
  const ClinicalConcentration concentration(set, settings, notes);

  const QList<sim::Tube> wells = ScenarioWells();
  ASSERT_GE(wells.size(), 10);
  for (const sim::Tube& well : wells) {
    const SimulatedCurve& curve = *std::find_if(curves.begin(), curves.end(), [&](auto& c) { return c.name == well.curve; });
    const DemoLot& lot = lots[well.curve];
    const QString readings =
        SimulatedReadings(std::pow(10.0, curve.a + curve.b * std::log10(well.conc)), curve.slope, 4500);
    for (int percent : {95, 94, 90, 85}) {
      SCOPED_TRACE(QString("%1 %2 at %3%").arg(well.curve).arg(well.conc).arg(percent).toStdString());
      const QString text = concentration.KineticConc(percent, "1", lot.item, TubeTime(readings, percent, notes), lot.lot, "", 1);
      const double result = text.section(' ', 0, 0).toDouble();
      // Tubes are taken at the mean slope of their curve, the one the lot's curves are made for:
      // a tube that turns faster or slower than that reads high or low at the deeper thresholds.
      EXPECT_NEAR(result / well.conc, 1.0, 0.1) << text.toStdString();
    }
  }
}

TEST_F(DemoCurvesTest, TheScanCodeOfADemoLotImportsTheSameCurvesAsItsFiles) {
  for (const SimulatedCurve& curve : ReadScenarioCurves(kScenario)) {
    const DemoLot lot = *DemoLotFor(curve, QDate(2026, 12, 1));
    ASSERT_EQ(engine().scanTick(DemoScanCode(lot)), CurveImport::ScanAction::Close);
    expectLotReadsBack(lot);
  }
}

}  // namespace
