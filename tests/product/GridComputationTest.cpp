/*
 * Tests ComputeGrid, which fills the computed columns of the analysis grid from each row's name,
 * lot, dilution, spike and onset texts, an optional standard curve, the curve's source, the
 * product item and each tube's reading count. The computed columns are the onset mark, measured
 * value, result with unit, mean time, CV and spike recovery. Row sets just five input columns.
 * WithCurve supplies a linear curve with C = 0.25 (1200 / T)^3 and 360 readings for every tube.
 * The sample list and tube map are then built from a computed grid. LogCapture collects logged
 * errors, so the case without a curve can check its message.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "QtPrinters.h"
#include "product/DilutionFactor.h"
#include "product/GridComputation.h"
#include "product/SampleList.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

GridRow Row(const QString& name, const QString& lot, const QString& dilution, const QString& spike,
            const QString& onset) {
  // Value-initialised, so every column Row does not set is an empty text.
  GridRow row{};
  row[G::Name] = name;
  row[G::Lot] = lot;
  row[G::Dilution] = dilution;
  row[G::Concentration] = spike;
  row[G::Onset] = onset;
  return row;
}

// The straight line through (0.03125, 2400), (0.25, 1200), (2, 600).
StandardCurve Line() {
  // log10 T = a + b log10 C with b = -1/3: from C = 0.25 at T = 1200, each eightfold rise in C
  // halves T, giving T = 600 at C = 2.
  StandardCurve curve;
  curve.kind = CurveKind::Linear;
  curve.b = -1.0 / 3;
  curve.a = std::log10(1200.0) - curve.b * std::log10(0.25);
  curve.cmin = 0.03125;
  curve.cmax = 2;
  return curve;
}

GridComputation WithCurve(ProductItem item = ProductItem::Endotoxin, CurveSource source = CurveSource::Run) {
  GridComputation how;
  how.item = item;
  how.curve = Line();
  how.source = source;
  // Every tube gets 360 readings. Cases that need another count overwrite single entries.
  how.counts.fill(360);
  return how;
}

// C = 0.25 (1200 / T)^3 on the line above.
TEST(GridComputation, RecoveryCases) {
  struct Case {
    const char* what;
    std::vector<GridRow> rows;
    std::vector<QString> recoveries;  // column 5 of each row
  };
  // Measured values work as follows: T = 1200 gives 0.25, T = 900 gives 0.25 (4/3)^3 = 0.5926 and
  // T = 1000 gives 0.432. A twin's recovery is (0.5926 − 0.25) / 0.5 = 68.52 %, and the positive
  // control's is 0.432 / 0.5 = 86.40 %. A negative difference is shown as 0.00.
  const Case cases[] = {
      {"spiked twin after the plain sample",
       {Row("样品A", "L1", "10×", "", "1200"), Row("样品A", "L1", "10×", "0.5", "900")}, {"", "68.52"}},
      {"spiked twin before the plain sample",
       {Row("样品A", "L1", "10×", "0.5", "900"), Row("样品A", "L1", "10×", "", "1200")}, {"68.52", ""}},
      {"spike measured lower than the sample gives 0",
       {Row("样品A", "L1", "10×", "", "900"), Row("样品A", "L1", "10×", "0.5", "1200")}, {"", "0.00"}},
      {"different lots are no twins",
       {Row("样品A", "L1", "10×", "", "1200"), Row("样品A", "L2", "10×", "0.5", "900")}, {"", ""}},
      {"two spiked tubes are no twins",
       {Row("样品A", "L1", "10×", "0.1", "1200"), Row("样品A", "L1", "10×", "0.5", "900")}, {"", ""}},
      {"positive control", {Row("阳性对照(+)", "", "", "0.5", "1000")}, {"86.40"}},
      {"positive control spiked with 0", {Row("阳性对照(+)", "", "", "0", "1000")}, {"0.00"}},
      {"positive control spike not a number", {Row("阳性对照(+)", "", "", "x", "1000")}, {""}},
      {"positive control without a measured value", {Row("阳性对照(+)", "", "", "0.5", "")}, {""}},
      {"sample spike not a number", {Row("样品A", "L1", "", "", "1200"), Row("样品A", "L1", "", "x", "900")}, {"", ""}},
      {"excluded positive control", {Row("阳性对照(+)--无效", "", "", "0.5", "1000")}, {""}},
  };
  LogCapture errors;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisGridRows grid{};
    // The grid is zero-initialised, so rows past the case's own are empty.
    for (std::size_t i = 0; i < c.rows.size(); ++i) grid[i] = c.rows[i];
    ComputeGrid(grid, WithCurve());
    for (std::size_t i = 0; i < c.recoveries.size(); ++i) EXPECT_EQ(grid[i][G::Recovery], c.recoveries[i]) << i;
  }
}

TEST(GridComputation, ResultAndRangeMarkCases) {
  struct Case {
    const char* what;
    GridRow row;
    int count;
    ProductItem item;
    CurveSource source;
    QString onset, measured, result;
  };
  const auto E = ProductItem::Endotoxin;
  const auto Gl = ProductItem::Glucan;
  const auto Run = CurveSource::Run;
  // Results multiply the measured value by the dilution. 0.25 × 10 = 2.500. Below or above the
  // standards, the limits are 0.03125 × 4 = 0.125 and 2 × 4 = 8. At T = 2500 the value is 0.25 ×
  // 0.48^3 = 0.02765, and at T = 500 it is 3.456. A concentration such as 2 g/mL divides instead:
  // 0.25 / 2 = 0.125 EU/g. Glucan on the run's curve is shown in pg/mL (0.25 gives 250.000); a
  // file curve's limit is shown in ng/mL.
  const Case cases[] = {
      {"in range", Row("样品A", "", "10×", "", "1200"), 360, E, Run, "1200", "0.25000", "2.500 EU/mL "},
      {"below the lowest standard", Row("样品B", "", "4×", "", "2500"), 360, E, Run, "2500", "0.02765", "<0.125 EU/mL "},
      {"above the highest standard", Row("样品B", "", "4×", "", "500"), 360, E, Run, "500", "3.45600", ">8.000 EU/mL "},
      {"threshold not reached", Row("样品B", "", "4×", "", "3600"), 360, E, Run, ">3600", "<0.00926", "<0.125 EU/mL "},
      {"reached just before the end", Row("样品B", "", "4×", "", "3599"), 360, E, Run, "3599", "0.00927", "<0.125 EU/mL "},
      {"per gram", Row("样品C", "", "2g/mL", "", "1200"), 360, E, Run, "1200", "0.25000", "0.125 EU/g"},
      {"per unit", Row("样品C", "", "5U/mL", "", "1200"), 360, E, Run, "1200", "0.25000", "0.050 EU/U"},
      {"zero concentration has no reciprocal", Row("样品C", "", "0mg/mL", "", "1200"), 360, E, Run, "1200", "0.25000", ""},
      {"glucan, run's curve in pg/mL", Row("样品G", "", "1×", "", "1200"), 360, Gl, Run, "1200", "0.25000",
       "250.000 pg/mL"},
      {"glucan, run's curve limit", Row("样品G", "", "1×", "", "500"), 360, Gl, Run, "500", "3.45600", ">2000.000 pg/mL"},
      {"glucan, file curve limit in ng/mL", Row("样品G", "", "1×", "", "500"), 360, Gl, CurveSource::QuadraticFile,
       "500", "3.45600", ">2.000 ng/mL"},
      {"negative control gets no result", Row("阴性对照(-)", "", "1×", "", "1200"), 360, E, Run, "1200", "0.25000", ""},
      {"no dilution text, no result", Row("样品H", "", "", "", "1200"), 360, E, Run, "1200", "0.25000", ""},
      {"no onset: no measured value", Row("样品I", "", "1×", "", ""), 360, E, Run, "", "", ""},
  };
  LogCapture errors;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisGridRows grid{};
    grid[0] = c.row;
    GridComputation how = WithCurve(c.item, c.source);
    if (c.source != CurveSource::Run) how.curve->kind = CurveKind::Linear;
    // An onset of 3600 with 360 readings is marked as not reached (>3600, <0.00926), while 3599 is
    // a measured onset of 0.00927.
    how.counts[0] = c.count;
    ComputeGrid(grid, how);
    EXPECT_EQ(grid[0][G::Onset], c.onset);
    EXPECT_EQ(grid[0][G::Measured], c.measured);
    EXPECT_EQ(grid[0][G::Result], c.result);
  }
}

TEST(GridComputation, NoCurveLeavesMeansVariationAndMarksOnly) {
  LogCapture errors;
  AnalysisGridRows grid{};
  // The mean is (1190 + 1210) / 2 = 1200.0. The sample standard deviation is √(100 + 100) = 14.14,
  // which is 1.18 % of the mean. Both are shown only on the group's first row.
  grid[0] = Row("样品A", "L1", "10×", "", "1190");
  grid[1] = Row("样品A", "L1", "10×", "", "1210");
  grid[2] = Row("样品A", "L1", "10×", "", "");  // no onset: left out of mean and CV
  grid[3] = Row("阴性对照(-)", "", "", "", "3600");
  GridComputation how;
  how.counts.fill(360);
  ComputeGrid(grid, how);
  EXPECT_EQ(grid[0][G::MeanTime], "1200.0");
  EXPECT_EQ(grid[0][G::Cv], "1.18");
  EXPECT_EQ(grid[1][G::MeanTime], "");
  EXPECT_EQ(grid[3][G::Onset], ">3600");
  // An unreached onset keeps its > mark in the mean time as well.
  EXPECT_EQ(grid[3][G::MeanTime], ">3600.0");
  for (const GridRow& row : grid) EXPECT_EQ(row[G::Measured], "");
  // Without a curve no measured value is filled and the missing curve is logged as an error, while
  // marks, means and CV are still computed.
  EXPECT_TRUE(errors.errorLines().join("|").contains("no standard curve"));
}

TEST(SampleList, OneRowPerSampleWithItsTwinsRecovery) {
  AnalysisGridRows grid{};
  grid[0] = Row("样品A", "L1", "10×", "", "1200");
  grid[1] = Row("样品A", "L1", "10×", "0.5", "900");
  grid[2] = Row("样品B", "L2", "4×", "", "2500");
  grid[3] = Row("阳性对照(+)", "", "", "0.5", "1000");
  LogCapture errors;
  ComputeGrid(grid, WithCurve());
  // The positive control gets no row, so the two samples make two rows. The first row takes its
  // recovery from the spiked twin, and results lose their unit.
  const QList<SampleListRow> rows = SampleRows(grid);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].result, "2.500");
  EXPECT_EQ(rows[0].recovery, "68.52");
  EXPECT_EQ(rows[1].number, "2");
  EXPECT_EQ(rows[1].result, "<0.125");
  EXPECT_EQ(rows[1].recovery, "");
  // Only the first letter of the unit is kept after the number.
  EXPECT_EQ(ResultWithoutUnit("250.000 pg/mL"), "250.000p");
}

TEST(SampleList, TubeMapPlacesAndMarksTubes) {
  // Tubes 1–16 fill column 0 from row 0 to row 15, and tube 17 starts column 1.
  EXPECT_EQ(MapCellOfTube(17).column, 1);
  EXPECT_EQ(MapCellOfTube(17).row, 0);
  EXPECT_EQ(MapCellOfTube(16).column, 0);
  EXPECT_EQ(MapCellOfTube(16).row, 15);
  const struct {
    GridRow row;
    const char* symbol;
  } cases[] = {{Row("样品A--无效", "", "", "", ""), "×"},     {Row("阴性对照(-)", "", "", "", ""), "◇"},
               {Row("阳性对照(+)", "", "", "0.5", ""), "◆"}, {Row("内毒素标准", "", "", "1", ""), "☆"},
               {Row("样品A", "", "", "0.5", ""), "●"},       {Row("样品A", "", "", "", ""), "◎"},
               {Row("水", "", "", "", ""), " "}};
  for (const auto& c : cases) EXPECT_EQ(TubeSymbol(c.row, "内毒素标准"), QString(c.symbol));
  AnalysisGridRows grid{};
  grid[40][G::TubeNo] = "B3";
  // Tube 41 carries the tube number B3, so it is found at column 1, row 2. Unlabelled cell {2, 2}
  // gives 2 × 16 + 2 + 1 = 35.
  EXPECT_EQ(TubeAtMapCell(grid, {1, 2}), 41);
  EXPECT_EQ(TubeAtMapCell(grid, {2, 2}), 35);
}

}  // namespace
