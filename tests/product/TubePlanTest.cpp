/*
 * Tests TubePlan::fill, which turns one FillRequest of typed boxes into named rows starting at a
 * tube, along with the row edits on a plan of tubes 1 to 128. Standards and Sample build requests,
 * and Column reads one field across a range of tubes. Each fill returns a FillResult holding the
 * next start tube, a log text, or a refusal when the start lies past the last well. Later fills
 * write into the same plan, so tests that chain fills rely on the tubes each earlier fill took.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "product/TubePlan.h"

using namespace tubalyx;

namespace {

// Builds a standard-series request from its five boxes exactly as typed. The lot is fixed at
// "S01", and the row checks below expect that value.
FillRequest Standards(const char* start, const char* parallels, const char* first, const char* factor,
                      const char* levels) {
  FillRequest r;
  r.kind = TubeKind::Standard;
  r.startTube = start;
  r.parallels = parallels;
  r.firstConcentration = first;
  r.dilutionFactor = factor;
  r.levels = levels;
  r.standardLot = "S01";
  return r;
}

// Builds a sample request with name "A" and lot "L7". The dilution defaults to "10" with unit "×".
// A non-zero spike adds a spiked twin for each parallel.
FillRequest Sample(const char* start, const char* parallels, const char* spike, const char* dilution = "10",
                   const char* unit = "×") {
  FillRequest r;
  r.kind = TubeKind::Sample;
  r.startTube = start;
  r.parallels = parallels;
  r.sampleName = "A";
  r.sampleLot = "L7";
  r.sampleDilution = dilution;
  r.unit = unit;
  r.spike = spike;
  return r;
}

// Reads one TubeRow field from first to last inclusive through a pointer to member, so a test can
// compare a whole column with one list.
QStringList Column(const TubePlan& plan, int first, int last, QString TubeRow::*cell) {
  QStringList values;
  for (int t = first; t <= last; ++t) values << plan.row(t).*cell;
  return values;
}

}  // namespace

// Each fill from an empty plan: the rows it writes, their concentration column, the new start.
TEST(TubePlanFill, RulesLimitsAndDefaults) {
  struct Case {
    const char* what;
    FillRequest request;
    int first, last;
    QStringList concentrations;
    QString newStart;
  };
  FillRequest negative;
  negative.startTube = "3";
  negative.parallels = "";  // empty: one tube for controls
  FillRequest positive;
  positive.kind = TubeKind::PositiveControl;
  positive.startTube = "5";
  positive.parallels = "x";
  positive.positiveConcentration = "0.5";
  // Worked series: 0.03125 divided by the factor 0.125 gives 0.25, and again gives 2, each level
  // taking two parallels. Start 127 needs 2 × 3 = 6 tubes: only 127 and 128 are written, yet the
  // new start is 127 + 6 = 133. Twelve levels from 1 with factor 0.5 double up to 256 and stop
  // after nine.
  const Case cases[] = {
      {"worked series", Standards("1", "2", "0.03125", "0.125", "3"), 1, 6,
       {"0.03125", "0.03125", "0.25", "0.25", "2", "2"}, "7"},
      {"empty boxes: one level of 1 with two parallels", Standards("1", "", "", "", ""), 1, 2, {"1", "1"}, "3"},
      {"levels not a number: three", Standards("1", "1", "", "", "x"), 1, 3, {"1", "1", "1"}, "4"},
      {"past the last well: cut at 128, start counts on", Standards("127", "2", "0.03125", "0.125", "3"), 127, 128,
       {"0.03125", "0.03125"}, "133"},
      {"nine levels at most", Standards("1", "1", "1", "0.5", "12"), 1, 9,
       {"1", "2", "4", "8", "16", "32", "64", "128", "256"}, "10"},
      {"a factor of 0 divides by nothing", Standards("1", "1", "2", "0", "2"), 1, 2, {"2", "2"}, "3"},
      {"sample with spiked twins", Sample("7", "3", "0.5"), 7, 12, {"", "", "", "0.5", "0.5", "0.5"}, "13"},
      {"sample, spike 0", Sample("7", "3", "0"), 7, 9, {"", "", ""}, "10"},
      {"sample, spike empty", Sample("7", "3", ""), 7, 9, {"", "", ""}, "10"},
      {"negative control, one tube by default", negative, 3, 3, {""}, "4"},
      {"positive control as typed", positive, 5, 5, {"0.5"}, "6"},
  };
  // Each case fills a fresh plan, so namedRows counts only that fill's tubes and must equal the
  // width of the range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TubePlan plan;
    const FillResult result = plan.fill(c.request);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.newStartTube, c.newStart);
    EXPECT_EQ(Column(plan, c.first, c.last, &TubeRow::concentration), c.concentrations);
    EXPECT_EQ(plan.namedRows(), c.last - c.first + 1);
  }
}

// Fills are chained on one plan. Standards take 1–6, the sample takes 7–10 (two plain tubes and
// two spiked twins), the negative control takes 11–12, and the positive control takes 13.
TEST(TubePlanFill, NamesLotsDilutionsAndLogTexts) {
  TubePlan plan;
  FillRequest std = Standards("1", "2", "0.03125", "0.125", "3");
  std.item = ProductItem::Glucan;
  EXPECT_EQ(plan.fill(std).logText, "第1至第6孔填写标准管;2管/浓度;首浓度:0.03125;稀释倍数:0.125浓度个数:3");
  // Setting the item to Glucan changes the name written on the standard rows; row 6 holds the last
  // level, 2.
  EXPECT_EQ(plan.row(6), (TubeRow{"葡聚糖标准", "S01", "", "2"}));

  // An empty dilution box shows as 1 in front of the unit. Spike 0.5 puts that concentration on
  // twins 9–10.
  const FillResult sample = plan.fill(Sample("7", "2", "0.5", "", "mg/mL"));
  EXPECT_EQ(sample.logText, "第7至第8孔填写样品A;2管平行;批号L7;浓度1mg/mL");
  EXPECT_EQ(plan.row(10), (TubeRow{"样品A", "L7", "1mg/mL", "0.5"}));

  // With parallels left at its default, this negative control takes two tubes, where the empty box
  // in the table above gave one.
  FillRequest negative;
  negative.startTube = "11";
  EXPECT_EQ(plan.fill(negative).logText, "第11至第12孔填写阴性对照;2平行");
  EXPECT_EQ(plan.row(12).name, "阴性对照(-)");

  FillRequest positive;
  positive.kind = TubeKind::PositiveControl;
  positive.startTube = "13";
  positive.parallels = "1";
  positive.positiveConcentration = "0.5";
  EXPECT_EQ(plan.fill(positive).logText, "第13至第13孔填写样品对照;1管平行;Spike:;批号;浓度");
  EXPECT_EQ(plan.row(13), (TubeRow{"阳性对照(+)", "", "", "0.5"}));
}

// The first fill is cut at 128 but reports 133. A fill from there is refused, the plan keeps its
// two rows, and the returned start comes back to 128.
TEST(TubePlanFill, StartPastTheLastWellIsRefused) {
  TubePlan plan;
  const FillResult first = plan.fill(Standards("127", "2", "0.03125", "0.125", "3"));
  FillRequest next;
  next.startTube = first.newStartTube;
  const FillResult refused = plan.fill(next);
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.message, "已达最大管数，不能再填写！");
  EXPECT_EQ(refused.newStartTube, "128");
  EXPECT_TRUE(refused.logText.isEmpty());
  EXPECT_EQ(plan.namedRows(), 2);
}

// A "#" or a line break typed into a box would split the template and raw-data fields.
TEST(TubePlanFill, CellsNeverHoldFieldOrLineBreaks) {
  TubePlan plan;
  FillRequest r = Sample("1", "1", "");
  r.sampleName = "A#B\r\nC";
  r.sampleLot = "L#1";
  plan.fill(r);
  // Both '#' and CR/LF are dropped rather than replaced, and the name still gets its sample
  // prefix.
  EXPECT_EQ(plan.row(1).name, "样品ABC");
  EXPECT_EQ(plan.row(1).lot, "L1");
}

// moveDown copies a row onto the one below it, overwriting that row, and empties the source. Moves
// past either edge change nothing. deleteRow empties one row; clearAll empties them all.
TEST(TubePlanRows, DeleteMoveAndClear) {
  TubePlan plan;
  plan.fill(Standards("1", "1", "1", "0.5", "3"));  // 1, 2, 4 on tubes 1-3
  plan.moveDown(2);  // overwrites tube 3, empties tube 2
  EXPECT_EQ(plan.row(3).concentration, "2");
  EXPECT_TRUE(plan.row(2).isEmpty());
  plan.moveUp(1);  // no row above: nothing
  plan.setRow(128, {"样品Z", "", "", ""});
  plan.moveDown(128);  // no row below: nothing
  EXPECT_EQ(plan.row(1).concentration, "1");
  EXPECT_EQ(plan.row(128).name, "样品Z");
  plan.deleteRow(1);
  EXPECT_TRUE(plan.row(1).isEmpty());
  plan.clearAll();
  EXPECT_EQ(plan.namedRows(), 0);
}
