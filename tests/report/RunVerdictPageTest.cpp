#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "report/RecordingCanvas.h"
#include "report/RunVerdictPage.h"

using namespace tubalyx;

namespace {

RunVerdictReport Report(int items) {
  RunVerdictReport report;
  report.hospital = "某某医院";
  report.testDate = "2017-05-03_09:41:07";
  report.verdicts.criteriaName = "药典协调标准";
  report.verdicts.overall = Verdict::Fail;
  report.verdicts.overallReason = "1 项不符合";
  for (int i = 0; i < items; ++i)
    report.verdicts.items.push_back({"回收率 样品" + QString::number(i), "49 %", "50–200 %", Verdict::Fail, "回收率低于 50 %"});
  report.scalePercent = 100;
  return report;
}

TEST(RunVerdictPage, VerdictPagesFollowTheReportsOwnPages) {
  PageSource table;
  table.pageCount = 2;
  table.drawPage = [](int page, Canvas& canvas) { canvas.text({0, 0}, "table " + QString::number(page)); };
  const PageSource all = WithVerdictPages(table, Report(kVerdictsPerPage + 1));
  ASSERT_EQ(all.pageCount, 4);

  RecordingCanvas canvas;
  all.drawPage(1, canvas);
  EXPECT_EQ(canvas.callsOf("text"), QStringList({"text 0,0 table 1"}));
  canvas.clear();
  all.drawPage(2, canvas);
  const QStringList texts = canvas.callsOf("text");
  EXPECT_TRUE(texts.contains("text 330,720 总体结论:不符合（1 项不符合）"));
  EXPECT_TRUE(texts.contains("text 330,1110 回收率 样品0"));
  EXPECT_TRUE(texts.contains("text 2560,1110 不符合"));
  EXPECT_TRUE(texts.contains("text 390,1165 回收率低于 50 %"));
  EXPECT_TRUE(texts.contains("text 2530,4350 有效性  1/2  页"));
  canvas.clear();
  all.drawPage(3, canvas);
  EXPECT_TRUE(canvas.callsOf("text").contains("text 330,1110 回收率 样品20"));
}

}  // namespace
