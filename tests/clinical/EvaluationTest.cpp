/*
 * Tests how Evaluation turns a sample's replicate readings into an onset time, a reported
 * concentration and a CV, using made-up curve rows and reading series whose threshold crossings
 * fall at known times. KineticCurve and OdCurve build curve rows, and Falling builds readings.
 * Table-driven cases then check which threshold and which curve each item and sample kind uses,
 * how replicate spread becomes a CV, and how lost or cut-short readings hold back a result. Each
 * case builds its own ClinicalCurveSet, ClinicalConcentration and Evaluation over default
 * SiteSettings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QtPrinters.h"
#include "base/SiteSettings.h"
#include "clinical/Evaluation.h"
#include "clinical/ReagentLots.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

// A kinetic curve lg T = a + x^2 (x = lg C) whose falling root gives, at onset time `time`,
// the reported concentration `shown` for a dilution of 10 and factor 1.
ClinicalCurveRow KineticCurve(const QString& item, int percent, double time, double shown) {
  // x is the lg of `shown` divided by the dilution of 10 and, for the glucan item, by a further
  // 1000.
  const double x = std::log10(shown / 10 / (item == kGlucanItem ? 1000 : 1));
  ClinicalCurveRow row;
  row.item = item;
  row.lot = "LOT";
  row.threshold = QString::number(percent);
  // Choosing a as lg time − x² puts `time` on the curve at x, and 17 significant digits keep a
  // from drifting when the string is parsed back.
  row.a = QString::number(std::log10(time) - x * x, 'g', 17);
  row.b = "0";
  row.c = "1";
  return row;
}

// The threshold field carries the read time passed in, not a percent; a, b and c are fixed at 0, 1
// and 0.
ClinicalCurveRow OdCurve(const QString& item, int readTime) {
  ClinicalCurveRow row;
  row.item = item;
  row.lot = "LOT";
  row.threshold = QString::number(readTime);
  row.a = "0";
  row.b = "1";
  row.c = "0";
  return row;
}

// Flat at 1000 until reading 100, then falling by `slope` per reading down to `floor`:
// with slope 5 the onset times are 1120 s (94 %), 1200 s (90 %) and 1300 s (85 %).
Readings Falling(int count, double slope, int floor) {
  std::vector<std::int32_t> v;
  // Reading i sits at 10·i s. With slope 5, reading 112 is 940 (94 %, 1120 s), reading 120 is 900
  // (90 %, 1200 s) and reading 130 is 850 (85 %, 1300 s). int() truncates before the floor is
  // applied.
  for (int i = 1; i <= count; ++i) v.push_back(std::max(int(1000 - slope * std::max(i - 100, 0)), floor));
  return Readings::fromValues(v);
}

// One table row: the curve rows loaded, the replicate readings, and the result strings exactly as
// Evaluation formats them.
struct Case {
  const char* what;
  QString item, kind;
  std::vector<ClinicalCurveRow> curves;
  Readings tube;
  QString meanTime, measured, cv;
};

std::vector<ClinicalCurveRow> Kinetic(const QString& item, double c94, double c90, double c85) {
  return {KineticCurve(item, 94, 1120, c94), KineticCurve(item, 90, 1200, c90), KineticCurve(item, 85, 1300, c85)};
}

// Appends each extra row to the vector through a fold over the pack.
template <typename... More>
std::vector<ClinicalCurveRow> With(std::vector<ClinicalCurveRow> rows, More... more) {
  (rows.push_back(more), ...);
  return rows;
}

TEST(Evaluation, JudgingRules) {
  DiagnosticList notes;
  const QString lipo = kEndotoxinItem, glucan = kGlucanItem;
  const Readings tube = Falling(450, 5, 300);
  // At reading 360 the level is 1000 − 50 = 950, so this tube never falls to 94 %.
  const Readings neverGlucan = Falling(360, 50.0 / 260, 0);  // 1000 down to 950 at reading 360
  // Slope 0 keeps every reading at 1000, so no threshold is ever crossed.
  const Readings neverLipo = Falling(450, 0, 0);
  const std::vector<Case> cases = {
      {"plasma, ratio 2: judged at 90 %", lipo, "血浆", Kinetic(lipo, 0.04, 0.03, 0.02), tube, "1200", "0.0300 EU/mL",
       "0.000"},
      {"ratio 5: judged at 85 %", lipo, "血浆", Kinetic(lipo, 0.2, 0.1, 0.04), tube, "1300", "0.0400 EU/mL",
       "0.000"},
      {"lipopolysaccharide of kind other: 94 %", lipo, "其它", Kinetic(lipo, 0.04, 0.03, 0.02), tube, "1120",
       "0.0400 EU/mL", "0.000"},
      {"glucan serum: 94 %", glucan, "血清", Kinetic(glucan, 60, 70, 80), tube, "1120", "60.0 pg/mL", "0.000"},
      {"glucan plasma: 90 %", glucan, "血浆", Kinetic(glucan, 60, 70, 80), tube, "1200", "70.0 pg/mL", "0.000"},
      {"above the range", lipo, "血浆", Kinetic(lipo, 0.04, 3, 0.02), tube, "1200", ">2.5 EU/mL", "0.000"},
      {"below the range", lipo, "血浆", Kinetic(lipo, 0.04, 0.01, 0.02), tube, "1200", "<0.025 EU/mL", "0.000"},
      {"above the range with an OD curve", lipo, "血浆", With(Kinetic(lipo, 0.04, 3, 0.02), OdCurve(lipo, 4500)),
       tube, "1200", ">2.5 EU/mL", "0.000"},
      {"glucan never at 90 % with an OD curve: end-point result", glucan, "血浆",
       With(Kinetic(glucan, 60, 70, 80), OdCurve(glucan, 3600)), neverGlucan, "0.02227639", "222.8 pg/mL", "0"},
      {"lipopolysaccharide never at 90 % without an OD curve", lipo, "血浆", Kinetic(lipo, 0.04, 0.03, 0.02),
       neverLipo, "4500", "<0.025 EU/mL", "0.000"},
      {"no curve for the lot", lipo, "血浆", {}, tube, "1200", "<0.025 EU/mL", "0.000"},
      {"OD curve without kinetic curves", lipo, "血浆", {OdCurve(lipo, 4500)}, tube, "1200", "<0.025 EU/mL", "0.000"},
  };
  const SiteSettings settings;
  // Each case gets its own curve set and evaluation, so no curve rows carry over from one case to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ClinicalCurveSet curves(c.curves, notes);
    const ClinicalConcentration concentration(curves, settings, notes);
    const Evaluation evaluation(concentration, "17-32-001");
    // Dilution "10", factor 1, and two identical replicates with an empty third, which is why
    // every CV here is zero.
    SampleInput input{"10", c.item, c.kind, "LOT", 1, {c.tube, c.tube, Readings()}};
    const SampleResult r = evaluation.evaluate(input);
    EXPECT_EQ(r.meanTime, c.meanTime);
    EXPECT_EQ(r.measured, c.measured);
    EXPECT_EQ(r.cv, c.cv);
  }
}

TEST(Evaluation, ReplicateSpreadGivesTheVariationOfTheJudgedTimes) {
  DiagnosticList notes;
  const ClinicalCurveSet curves(Kinetic(kEndotoxinItem, 0.04, 0.03, 0.02), notes);
  const SiteSettings settings;
  const ClinicalConcentration concentration(curves, settings, notes);
  const Evaluation evaluation(concentration, "");
  // 90 % reached at 1200 s and, at half the slope, at 1400 s: mean 1300, CV 10.879 %.
  const SampleInput input{"10", kEndotoxinItem, "血浆", "LOT", 1, {Falling(450, 5, 300), Falling(450, 2.5, 300), {}}};
  const SampleResult r = evaluation.evaluate(input);
  EXPECT_EQ(r.meanTime, "1300");
  EXPECT_EQ(r.cv, "10.879");
}

// Readings of `tube` with `lost` marked as lost slots holding the reading before them.
Readings WithLost(const Readings& tube, const std::vector<int>& lost) {
  std::vector<std::int32_t> values = tube.values();
  // A lost slot k holds the value of reading k − 1 (index k − 2), so k must be at least 2.
  for (int k : lost) values[size_t(k - 1)] = values[size_t(k - 2)];
  Readings readings = Readings::fromValues(values);
  // Only the mark tells these slots apart from measured readings holding the same values.
  for (int k : lost) readings.markLost(k);
  return readings;
}

Readings FirstReadings(const Readings& tube, int count) {
  return Readings::fromValues({tube.values().begin(), tube.values().begin() + count});
}

struct MissingCase {
  const char* what;
  Readings tube;
  bool measuring;
  ReadingsState state;
  QString meanTime, measured, cv;
};

// A reading that was never measured gives no result: an onset in a longer gap, or readings
// that stopped before the item's time without crossing, leave the sample to be measured
// again, with no time, no concentration and no bound (so no negative either).
TEST(Evaluation, LostReadingsGiveNoResult) {
  DiagnosticList notes;
  const Readings tube = Falling(450, 5, 300);  // 90 % crossed between readings 120 and 121
  const Readings flat = Falling(450, 0, 0);
  const QString missing = "读数缺失，需复检";
  // One lost slot at a crossing still gives a result, with the state set to WithGaps; two adjacent
  // lost slots at any threshold the item uses make the state Missing.
  const std::vector<MissingCase> cases = {
      {"one lost slot at the crossing: the result stands", WithLost(tube, {121}), false, ReadingsState::WithGaps,
       "1200", "0.0300 EU/mL", "0.000"},
      {"two lost slots at the crossing", WithLost(tube, {120, 121}), false, ReadingsState::Missing, "", missing, ""},
      {"two lost slots at the 85 % crossing only", WithLost(tube, {130, 131}), false, ReadingsState::Missing, "",
       missing, ""},
      {"readings stop before 75 minutes without a crossing", FirstReadings(flat, 300), false,
       ReadingsState::Missing, "", missing, ""},
      {"the same while still measuring: the live result reads on", FirstReadings(flat, 300), true,
       ReadingsState::Complete, "3000", "", "0.000"},
      {"readings stop after every threshold was crossed", FirstReadings(tube, 300), false,
       ReadingsState::Complete, "1200", "0.0300 EU/mL", "0.000"},
  };
  const SiteSettings settings;
  const ClinicalCurveSet curves(Kinetic(kEndotoxinItem, 0.04, 0.03, 0.02), notes);
  const ClinicalConcentration concentration(curves, settings, notes);
  const Evaluation evaluation(concentration, "");
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The last field is the still-measuring flag. Only that flag separates the live case from the
    // stopped one over the same 300 readings.
    const SampleInput input{"10", kEndotoxinItem, "血浆", "LOT", 1, {c.tube, c.tube, Readings()}, c.measuring};
    const SampleResult r = evaluation.evaluate(input);
    EXPECT_EQ(r.readings, c.state);
    // The standalone state function has to agree with the state the evaluation reports for the
    // same input.
    EXPECT_EQ(SampleReadingsState(input), c.state);
    EXPECT_EQ(r.meanTime, c.meanTime);
    // An empty expected text leaves the measured value unchecked, which covers the live case whose
    // concentration is not fixed yet.
    if (!c.measured.isEmpty()) {
      EXPECT_EQ(r.measured, c.measured);
    }
    EXPECT_EQ(r.cv, c.cv);
  }
}

}  // namespace
