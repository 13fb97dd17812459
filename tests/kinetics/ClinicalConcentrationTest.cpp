/*
 * Checks the clinical concentration calculator against curve rows stored the way the curve import
 * stores them: the lot is encoded and every number is block-scrambled. Each Fixture loads such
 * rows into a ClinicalCurveSet. A ClinicalConcentration then turns a threshold time or an optical
 * density into result text, applying the site settings and the dilution. Both objects share one
 * DiagnosticList, so each test can check which degenerate cases left a note and in what order.
 * Separate tests cover curve lookup rules, the instrument factor read from the settings lines, the
 * abnormal-curve check and the range bound texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QtPrinters.h"
#include "ReadingFixtures.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/ClinicalRange.h"
#include "kinetics/Diagnostics.h"
#include "kinetics/Scramblers.h"

using namespace tubalyx;

namespace {

const QString kLps = QStringLiteral("脂多糖");
const QString kGlucan = QStringLiteral("真菌葡聚糖");
const QString kLot = QStringLiteral("LOT20170503");

// Seventeen significant digits let the scrambled text parse back to exactly the same double.
QString Num(double v) { return QString::number(v, 'g', 17); }

// A row as the curve import stores it: lot as a lot code, numbers block-transposed.
ClinicalCurveRow StoredRow(const QString& item, const QString& lot, const QString& threshold,
                          double a, double b, double c) {
  ClinicalCurveRow row;
  row.item = item;
  row.lot = EncodeLot(lot);
  row.threshold = BlockScramble(threshold);
  row.a = BlockScramble(Num(a));
  row.b = BlockScramble(Num(b));
  row.c = BlockScramble(Num(c));
  // Lookup hands this back unscrambled, as the LookupRules test shows with "5".
  row.maxConc = BlockScramble("5");
  return row;
}

// lg T = 3 - 0.5x + 0.1x^2: falling for x < 2.5, lowest at lg T = 2.375.
constexpr double kA = 3, kB = -0.5, kC = 0.1;
// Gives the time whose lg equals the curve at x, so solving the quadratic for that time yields x
// again; for x = -1, lg T = 3 + 0.5 + 0.1 = 3.6.
double TimeAtRoot(double x) { return std::pow(10.0, kA + kB * x + kC * x * x); }

struct Fixture {
  // Members are built in declaration order, so notes and settings exist before curves and calc
  // take them. The lines set in the body after calc is built still count, because the calculator
  // reads settings at each call (the InstrumentFactor test changes lines after construction and
  // sees the change).
  explicit Fixture(std::vector<ClinicalCurveRow> rows) : curves(rows, notes), calc(curves, settings, notes) {
    settings.lines[1] = "1";
    settings.lines[2] = "1.2";
  }
  DiagnosticList notes;
  SiteSettings settings;
  ClinicalCurveSet curves;
  ClinicalConcentration calc;
};

TEST(KineticConc, ResultTexts) {
  // The kLps threshold is stored as "94.0" and still matches percent 94, so stored thresholds
  // compare as numbers.
  Fixture f({StoredRow(kLps, kLot, "94.0", kA, kB, kC), StoredRow(kGlucan, kLot, "90", kA, kB, kC)});
  struct Case {
    const char* what;
    QString item;
    int percent;
    QString dilution;
    double time;
    QString expected;
  };
  // Both Error! cases ask for a percent with no stored row for that item: kLps has only 94 and
  // kGlucan only 90.
  const Case cases[] = {
      // root x = -1: c = 0.1 * 1.2 (line 3) * 10 (dilution) = 1.2
      {"lipopolysaccharide, stored threshold 94.0", kLps, 94, "10", TimeAtRoot(-1), "1.2000 EU/mL"},
      // root x = -1.5: 1000 * 10^-1.5 * 1 = 31.62
      {"glucan, instrument factor 1", kGlucan, 90, "1", TimeAtRoot(-1.5), "31.6 pg/mL"},
      {"dilution not a number counts as 1", kLps, 94, "x", TimeAtRoot(-1), "0.1200 EU/mL"},
      // lg 100 = 2 lies below the extremum 2.375: the vertex x = 2.5 is reported, 10^2.5 * 1.2
      {"time beyond the extremum", kLps, 94, "1", 100, "379.4733 EU/mL"},
      {"no curve for the threshold", kLps, 90, "1", 1000, "Error!"},
      {"no curve for the lot", kGlucan, 94, "1", 1000, "Error!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.calc.KineticConc(c.percent, c.dilution, c.item, c.time, kLot, "", 1), c.expected);
  }
  // A missing curve gives Error! text without adding a note.
  EXPECT_TRUE(f.notes.lines.isEmpty());
}

TEST(KineticConc, DegenerateCurvesAreLoggedAndGoOn) {
  // These rows have a square term of 0, and the last row is all zero.
  Fixture f({StoredRow(kLps, kLot, "94", 3, -0.5, 0), StoredRow(kGlucan, kLot, "94", 3, -0.5, 0),
             StoredRow(kLps, kLot, "85", 0, 0, 0)});
  // Straight-line curve: root 0, so c = 1 before corrections.
  EXPECT_EQ(f.calc.KineticConc(94, "10", kLps, 1000, kLot, "", 1), "12.0000 EU/mL");
  // With a zero square term the root comes out 0 whatever the line is, so c = 10^0 = 1. kGlucan
  // scales that by 1000 and factor 1 to get 1000.0.
  EXPECT_EQ(f.calc.KineticConc(94, "1", kGlucan, 1000, kLot, "", 1), "1000.0 pg/mL");
  // A time of 0 leaves the constant term as it is (and the straight line still gives root 0).
  EXPECT_EQ(f.calc.KineticConc(94, "1", kLps, 0, kLot, "", 1), "1.2000 EU/mL");
  EXPECT_EQ(f.calc.KineticConc(85, "1", kLps, 1000, kLot, "", 1), "Error!");  // all zero
  // One note per degenerate call, in call order; the time-0 call logs only the time note, not the
  // square-term note.
  EXPECT_EQ(f.notes.lines, (QStringList{"if a<>0 then Root:=(-b-sqrt(d))/(2*a)",
                                      "if a<>0 then Root:=(-b-sqrt(d))/(2*a)",
                                      "if T1>0 then c:=c-Log10(T1)",
                                      "if a<>0 then Root:=(-b-sqrt(d))/(2*a)"}));
}

TEST(KineticConc, OverflowIsNoResult) {
  // lg T = 1 - 1e-6 x^2 at T = 1: root x = 1000, 10^1000 does not fit a double.
  Fixture f({StoredRow(kLps, kLot, "94", 1, 0, -1e-6)});
  // Here c = 1 - lg 1 = 1, so -1e-6 x^2 + 1 = 0 gives x = 1000. Both calls fail on 10^1000, and
  // each leaves one note.
  EXPECT_EQ(f.calc.KineticConc(94, "1", kLps, 1, kLot, "", 1), "Error!");
  EXPECT_EQ(f.calc.ExpVlaue_mini(94, 1, kLps, kLot), "Error!");
  EXPECT_EQ(f.notes.lines.size(), 2);
}

// Rows are scanned in stored order. A threshold that does not parse is logged once when the set is
// built, with the row's stdId, and the row is skipped. A coefficient that does not parse marks a
// matching row Damaged.
TEST(ClinicalCurveSet, LookupRules) {
  DiagnosticList notes;
  ClinicalCurveRow damagedThreshold = StoredRow(kLps, kLot, "x94", 9, 9, 9);
  damagedThreshold.stdId = 7;
  ClinicalCurveRow damagedCoefficient = StoredRow(kLps, kLot, "90", 1, 1, 1);
  damagedCoefficient.b = "1,5";
  ClinicalCurveRow plainRow = StoredRow(kGlucan, "SHORT", "95", 4, 5, 6);
  plainRow.lot = "SHORT";  // 15 characters or fewer: used as stored
  // A plain "4" still reads as 4, while b and c stay scrambled.
  plainRow.a = "4";
  const ClinicalCurveSet set({damagedThreshold, StoredRow(kLps, kLot, "94", 1, 2, 3),
                              StoredRow(kLps, kLot, "94", 7, 8, 9), damagedCoefficient, plainRow}, notes);
  const CurveLookup first = set.find(kLps, kLot, 94);
  ASSERT_TRUE(first.found());  // the damaged row ahead blocks nothing, the first match wins
  EXPECT_EQ(first.curve.a, 1);
  EXPECT_EQ(first.curve.c, 3);
  EXPECT_EQ(first.curve.maxConc, "5");
  EXPECT_EQ(set.find(kLps, kLot, 90).status, CurveLookup::Status::Damaged);
  // A decimal comma is rejected, and stdId defaults to 0. The note is logged once even though find
  // runs twice for percent 90.
  EXPECT_EQ(set.find(kLps, kLot, 90).message, "CliniExamStd Std_ID=0: '1,5' is not a valid floating point value");
  EXPECT_EQ(set.find(kGlucan, "SHORT", 95).curve.a, 4);
  EXPECT_EQ(set.find(kLps, kLot, 95).status, CurveLookup::Status::NotFound);
  EXPECT_EQ(set.find(kLps + " ", kLot, 94).status, CurveLookup::Status::NotFound);  // exact item
  EXPECT_EQ(notes.lines, (QStringList{"CliniExamStd Std_ID=7 达限值: 'x94' is not a valid floating point value",
                                      "CliniExamStd Std_ID=0: '1,5' is not a valid floating point value"}));
}

// OD curves are straight lines, C = (OD - a) / b. kGlucan reports 1000 * C; kLps reports C * 1.2 *
// dilution. Results below the lower bound print as that bound times the dilution.
TEST(ODConc, ResultTexts) {
  // OD = 0.1 + 2 C
  Fixture f({StoredRow(kGlucan, kLot, "3600", 0.1, 2, 0), StoredRow(kLps, kLot, "4500", 0.1, 2, 0),
             StoredRow(kLps, kLot, "3600", 0.1, 0, 5)});
  struct Case {
    const char* what;
    QString item;
    double time;
    QString dilution;
    double od;
    QString expected;
    bool found;
  };
  // For the glucan case below 5 pg/mL, C = (0.105 - 0.1) / 2 = 0.0025, which gives 2.5 pg/mL. The
  // read time picks the row by its threshold, so 4500 finds no kGlucan row.
  const Case cases[] = {
      // C = (0.2 - 0.1)/2 = 0.05: 1000 * 0.05 = 50
      {"glucan", kGlucan, 3600, "1", 0.2, "50.0 pg/mL", true},
      {"glucan below 5 pg/mL", kGlucan, 3600, "1", 0.105, "<5 pg/mL", true},
      {"glucan below the constant: clamped to 0", kGlucan, 3600, "10", 0.05, "<50 pg/mL", true},
      // C = 0.05 * 1.2 (line 3) * 10
      {"lipopolysaccharide", kLps, 4500, "10", 0.2, "0.6000 EU/mL", true},
      {"lipopolysaccharide below 0.0025", kLps, 4500, "10", 0.1, "<0.025 EU/mL", true},
      {"no curve at the read time", kGlucan, 4500, "1", 0.2, "Error!", false},
      {"slope 0: logged, C = 0", kLps, 3600, "1", 0.2, "<0.0025 EU/mL", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ODConcResult result = f.calc.ODConc(c.dilution, c.item, kLot, c.time, c.od, "", 1);
    EXPECT_EQ(result.text, c.expected);
    EXPECT_EQ(result.curveFound, c.found);
  }
  // Only the zero-slope row logs. Clamping a negative C to 0 leaves no note.
  EXPECT_EQ(f.notes.lines, QStringList{"if b<>0 then Root:=(T_OD-c)/b"});
}

TEST(InstrumentFactor, LinesAndLinkedPairs) {
  DiagnosticList notes;
  SiteSettings settings;
  settings.lines[1] = "0.9";
  settings.lines[3] = "RVD-32-联";
  settings.lines[5] = "1.1@123-456主机";
  settings.lines[6] = "1.3@123-456副机";
  settings.lines[7] = "abc@777";
  // No curves are needed; InstrumentFactor reads only the settings.
  const ClinicalCurveSet none;
  const ClinicalConcentration linked(none, settings, notes);
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("123-456", 32), 1.1);
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("123-456", 40), 1.3);
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("999", 1), 0.9);  // no line: line 2
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("", 1), 0.9);     // empty number matches nothing

  settings.lines[3] = "RVD-32-";  // not linked: a later matching line overrides
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("123-456", 1), 1.3);
  settings.lines[7] = "abc@777";
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("777", 1), 1.0);  // factor not a number
  settings.lines[3] = "RVD-联";  // linked without well count: every tube is the main one's
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("123-456", 120), 1.1);
  settings.lines[1] = "?";
  EXPECT_DOUBLE_EQ(linked.InstrumentFactor("999", 1), 1.0);
}

TEST(AbnormalCurve, SagAndConcentrationRatio) {
  using fixtures::Steps;
  // Linear fall of 1 % per reading from reading 41: T94 = 460, T85 = 550, sag -3.
  const Readings linear = Readings::parse(fixtures::LinearFallFrom(41));
  const Readings sagging = Readings::parse(Steps(360, {{1, 1000}, {31, 960}, {61, 900}}));
  const Readings blank;
  // Curves whose root at the string's onset times is x = -1 (85) and x = -1 + lg r (94),
  // so c94 / c85 = r.
  const auto curveFor = [](const QString& item, const QString& percent, double time, double x) {
    // The constant term is chosen so the curve's lg equals lg time at x: a = lg T - b x - c x^2.
    return StoredRow(item, kLot, percent, std::log10(time) - kB * x - kC * x * x, kB, kC);
  };
  // The 85 row solves to x = -1, which gives c85 = 0.1. The 94 row solves to -1 + lg r, which
  // gives c94 = 0.1 r. The ExpVlaue_mini checks below show 0.1000 and 0.5000 for r = 5.
  const auto withRatio = [&](const QString& item, double ratio) {
    return std::vector<ClinicalCurveRow>{curveFor(item, "85", 550, -1),
                                        curveFor(item, "94", 460, -1 + std::log10(ratio))};
  };
  struct Case {
    const char* what;
    std::vector<ClinicalCurveRow> rows;
    QString item;
    // References are safe here because linear, sagging and blank outlive the loop.
    const Readings& s1;
    const Readings& s2;
    bool abnormal;
  };
  // Ratio 5 with both strings linear is abnormal, where ratio 3 with one linear string is not. A
  // positive sag marks either item abnormal, while a kLps sag of -3 does not.
  const Case cases[] = {
      {"blank strings, no curve: ratio 1", {}, kLps, blank, blank, false},
      {"glucan, sag -3, ratio 3", withRatio(kGlucan, 3), kGlucan, linear, blank, false},
      {"glucan, sag -3, ratio 5", withRatio(kGlucan, 5), kGlucan, linear, linear, true},
      {"glucan, second tube sags +2", withRatio(kGlucan, 3), kGlucan, linear, sagging, true},
      {"lipopolysaccharide, sag -3 stays below -0.05", withRatio(kLps, 3), kLps, linear, blank, false},
      {"lipopolysaccharide, sag +2", withRatio(kLps, 3), kLps, sagging, blank, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.rows);
    EXPECT_EQ(f.calc.AbnormalCurve(c.s1, c.s2, blank, c.item, kLot), c.abnormal);
    EXPECT_TRUE(f.notes.lines.isEmpty());
  }
  Fixture ratio(withRatio(kLps, 5));
  EXPECT_EQ(ratio.calc.ExpVlaue_mini(85, 550, kLps, kLot), "0.1000");
  EXPECT_EQ(ratio.calc.ExpVlaue_mini(94, 460, kLps, kLot), "0.5000");
  // A time of 0 gives Error! without a note.
  EXPECT_EQ(ratio.calc.ExpVlaue_mini(94, 0, kLps, kLot), "Error!");
  EXPECT_TRUE(ratio.notes.lines.isEmpty());
}

TEST(RangeLimits, BoundTexts) {
  EXPECT_EQ(RangeLimits(kLps).belowText(RangeDilution("10")), "<0.025 EU/mL");
  EXPECT_EQ(RangeLimits(kLps).aboveText(RangeDilution("10")), ">2.5 EU/mL");
  // A dilution that is not a number gives <50 pg/mL here, ten times the <5 pg/mL that ODConc shows
  // for kGlucan at dilution 1.
  EXPECT_EQ(RangeLimits(kGlucan).belowText(RangeDilution("x")), "<50 pg/mL");
  EXPECT_EQ(RangeLimits(kGlucan).aboveText(RangeDilution("1")), ">500 pg/mL");
}

}  // namespace
