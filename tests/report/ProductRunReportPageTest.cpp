#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>

#include "PrintedTextBoxes.h"
#include "QtPrinters.h"
#include "report/PagedRendering.h"
#include "report/ProductRunReportPage.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

GridRow Named(const QString& name, const QString& result = {}) {
  GridRow row{};
  row[G::TubeNo] = "1";
  row[G::Name] = name;
  row[G::Result] = result;
  return row;
}

ProductRunReport Report(const AnalysisGridRows& grid, int scale = 100) {
  ProductRunReport report;
  report.grid = grid;
  report.hospital = "某某医院";
  report.headers = {"管号", " 试管名称 ", "样品批号", "稀释/浓度", "标准内毒素EU/mL", "回收率％",
                    "达限时间", "平均时间", "变异系数CV％", "实测值EU/mL", " 参考浓度", " 检测结果"};
  report.notes = {"建议与解析：", "1", "2", "3", "4", "5", "6", "7", "注"};
  report.scalePercent = scale;
  return report;
}

TEST(ProductRunReportPage, FortyTubesPrintTwoNumberedPagesWithoutExcludedLines) {
  AnalysisGridRows grid{};
  for (int i = 0; i < 40; ++i) grid[size_t(i)] = Named(i == 5 ? "样品A--无效" : "样品A", "2.500 EU/mL ");
  RecordingCanvas canvas;
  DrawRunReport(canvas, Report(grid));
  const QStringList texts = canvas.callsOf("text");
  EXPECT_EQ(canvas.callsOf("page").size(), 1);
  EXPECT_EQ(canvas.callsOf("line").first(), "line 310,980 2930,980");
  EXPECT_TRUE(texts.contains("text 2530,4350 第  1/2  页"));
  EXPECT_TRUE(texts.contains("text 2530,4350 第  2/2  页"));
  // Page 1: 31 valid rows (the excluded one leaves no line), the last at 1070 + 80 x 31.
  EXPECT_TRUE(texts.contains("text 460,3550 样品A"));
  EXPECT_FALSE(texts.contains("text 460,3630 样品A"));
  // The result split before its unit.
  EXPECT_TRUE(texts.contains("text 2740,1141 2.500 "));
  EXPECT_TRUE(texts.contains("text 2740,1177 EU/mL "));
  EXPECT_EQ(texts.filter("样品A--无效").size(), 0);
}

// A tube with readings carried over lost slots is marked before its number, the page says what
// the mark means, and an onset that fell in lost readings prints as such; a page without such
// tubes has neither.
TEST(ProductRunReportPage, TubesWithLostReadingsAreMarked) {
  AnalysisGridRows grid{};
  grid[0] = Named("内毒素标准");
  grid[1] = Named("内毒素标准");
  grid[1][G::TubeNo] = "2";
  grid[1][G::Onset] = "读数缺失";
  grid[40] = Named("样品A");
  ProductRunReport report = Report(grid);
  report.lostReadings[1] = 25;
  report.lostReadings[3] = 4;  // a tube without a name prints no line, and no mark
  RecordingCanvas canvas;
  DrawRunReport(canvas, report);
  const QStringList texts = canvas.callsOf("text");
  EXPECT_EQ(texts.filter("text 312,").size(), 1);
  EXPECT_TRUE(texts.contains("text 312,1230 *"));
  EXPECT_TRUE(texts.contains("text 1840,1230 读数缺失"));
  EXPECT_EQ(texts.filter(kLostReadingsNote).size(), 1);  // page 1 only
}

// Consecutive samples all reported at a range limit: each result with its unit stays in its own
// cell, inside the column's rules and the half row pitch around its row, touching no other text.
TEST(ProductRunReportPage, ResultsWithTheirUnitsStayInsideTheirCells) {
  const char* results[] = {"<0.125 EU/mL ", ">1.000 EU/mg", "<0.031 EU/mL ", "0.250 EU/mL ", ">1000.000 EU/U"};
  AnalysisGridRows grid{};
  for (std::size_t i = 0; i < std::size(results); ++i) grid[i] = Named("样品B" + QString::number(i), results[i]);
  RecordingCanvas canvas;
  DrawRunReportPage(canvas, Report(grid), 0);
  const std::vector<PrintedText> printed = PrintedTexts(canvas.calls());
  const QRectF table(310, 1140, 2930 - 310, 3720 - 1140);
  std::vector<PrintedText> cells, resultLines;
  double rowMiddle = 0;
  for (const PrintedText& p : printed) {
    if (!table.contains(p.box.topLeft())) continue;
    if (p.text.startsWith("样品B")) rowMiddle = p.box.center().y();
    cells.push_back(p);
    if (p.box.left() < 2720) continue;
    SCOPED_TRACE(p.text.toStdString());
    resultLines.push_back(p);
    EXPECT_LE(p.box.right(), 2930);
    EXPECT_GE(p.box.top(), rowMiddle - 40);
    EXPECT_LE(p.box.bottom(), rowMiddle + 40);
  }
  ASSERT_EQ(resultLines.size(), 2 * std::size(results));
  for (const PrintedText& line : resultLines)
    for (const PrintedText& other : cells) {
      if (line.box == other.box) continue;
      EXPECT_FALSE(line.box.intersects(other.box)) << line.text.toStdString() << " / " << other.text.toStdString();
    }
}

TEST(ProductRunReportPage, ScaleMovesTheTableAndBlocksKeepTheirNumbers) {
  AnalysisGridRows grid{};
  grid[70] = Named("样品B", "<10.000 pg/mL");  // rows 65-96: page 3 only
  RecordingCanvas canvas;
  ProductRunReport report = Report(grid, 150);
  report.glucan = true;
  DrawRunReport(canvas, report);
  const QStringList lines = canvas.callsOf("line");
  EXPECT_EQ(lines.first(), "line 465,1470 4395,1470");
  const QStringList texts = canvas.callsOf("text");
  EXPECT_TRUE(texts.contains("text 3795,6525 第  3/1  页"));
  EXPECT_TRUE(texts.contains("text 4110,1711 <10.000 "));
  EXPECT_TRUE(texts.contains("text 4110,1765 pg/mL"));
  EXPECT_EQ(RunReportBlocks(grid), QList<int>({2}));

  // A glucan limit from a file curve is in ng/mL: no "p", no printed result.
  report.grid[70][G::Result] = "<0.010 ng/mL";
  canvas.clear();
  DrawRunReport(canvas, report);
  EXPECT_EQ(canvas.callsOf("text").filter("0.010").size(), 0);
  EXPECT_TRUE(canvas.callsOf("text").contains("text 690,1725 样品B"));
}

TEST(ProductRunReportPage, FurtherPagesFollowTheTablePagesAtTheReportScale) {
  AnalysisGridRows grid{};
  grid[0] = Named("样品A", "2.500 EU/mL ");
  grid[40] = Named("样品B", "2.500 EU/mL ");
  ProductRunReport report = Report(grid, 120);
  report.furtherPages.push_back([](Canvas& canvas, int scale) { canvas.text({0, 0}, QString::number(scale)); });
  const PageSource pages = ProductRunReportPages(report);
  ASSERT_EQ(pages.pageCount, 3);
  RecordingCanvas second, third;
  pages.drawPage(1, second);
  pages.drawPage(2, third);
  EXPECT_TRUE(second.callsOf("text").contains("text 3036,5220 第  2/1  页"));  // two names: one page counted
  EXPECT_EQ(third.calls(), QStringList({"text 0,0 120"}));
}

TEST(ProductRunReportPage, PageCountFollowsNamedRows) {
  const struct {
    int named, pages;
  } cases[] = {{0, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}, {96, 3}, {97, 4}, {128, 4}};
  for (const auto& c : cases) {
    AnalysisGridRows grid{};
    for (int i = 0; i < c.named; ++i) grid[size_t(i)][G::Name] = "样品A";
    EXPECT_EQ(RunReportPageCount(grid), c.pages) << c.named;
  }
}

}  // namespace
