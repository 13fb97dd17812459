/*
 * Tests that verdict pages added with AddVerdictPages come after the run report's own table pages.
 * The test checks that these pages carry the criteria name, test date, overall verdict and one
 * entry per item, and that the items split over more than one page. Verdicts builds a failing set
 * of a chosen size, and RecordingCanvas turns each drawing call into text so the test can compare
 * exact positions.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "report/RecordingCanvas.h"
#include "report/RunVerdictPage.h"

using namespace tubalyx;

namespace {

// Each item name ends in its index, so the drawn name shows which page an item landed on.
RunVerdicts Verdicts(int items) {
  RunVerdicts verdicts;
  verdicts.criteriaName = "药典协调标准";
  verdicts.overall = Verdict::Fail;
  verdicts.overallReason = "1 项不符合";
  for (int i = 0; i < items; ++i)
    verdicts.items.push_back({"回收率 样品" + QString::number(i), "49 %", "50–200 %", Verdict::Fail, "回收率低于 50 %"});
  return verdicts;
}

TEST(RunVerdictPage, VerdictPagesFollowTheReportsOwnPages) {
  ProductRunReport report;
  report.hospital = "某某医院";
  report.head[0] = "2017-05-03_09:41:07";
  // Names in rows 0 and 40 make the table span the two table pages that the count below expects.
  report.grid[0][GridColumn::Name] = "阴性对照(-)";
  report.grid[40][GridColumn::Name] = "样品A";
  report.scalePercent = 100;
  // One item more than a page holds forces a second verdict page.
  AddVerdictPages(report, Verdicts(kVerdictsPerPage + 1));
  const PageSource all = ProductRunReportPages(report);
  ASSERT_EQ(all.pageCount, 4);  // two table pages, two validity pages

  RecordingCanvas canvas;
  // Page indexes are zero-based, so index 2 is the first verdict page after the two table pages.
  all.drawPage(2, canvas);
  const QStringList texts = canvas.callsOf("text");
  EXPECT_TRUE(texts.contains("text 1430,620 判定标准:药典协调标准"));
  EXPECT_TRUE(texts.contains("text 330,620 检验日期:2017-05-03_09:41:07"));
  EXPECT_TRUE(texts.contains("text 330,720 总体结论:不符合（1 项不符合）"));
  EXPECT_TRUE(texts.contains("text 330,1110 回收率 样品0"));
  EXPECT_TRUE(texts.contains("text 2560,1110 不符合"));
  EXPECT_TRUE(texts.contains("text 390,1165 回收率低于 50 %"));
  EXPECT_TRUE(texts.contains("text 2530,4350 有效性  1/2  页"));
  canvas.clear();
  all.drawPage(3, canvas);
  // The second verdict page draws its first item where item 0 sat on the first page.
  EXPECT_TRUE(canvas.callsOf("text").contains("text 330,1110 回收率 样品20"));
}

}  // namespace
