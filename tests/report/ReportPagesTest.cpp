/*
 * Checks the clinical printouts by drawing them on a RecordingCanvas and matching the recorded
 * pen, font, line, text, fill and ellipse calls. The result list holds 32 results per page and
 * repeats its header on each page. Marked results drop out without leaving a gap, and nothing past
 * the 128th result prints. The result sheet leaves out unticked particulars while the other lines
 * and all rules stay where they were. The QC chart checks place each value at (z + 4) × 35 above
 * the axis, scale the print by sixtieths of the percent, mark rule breaks, excluded points and lot
 * changes, and add a z-score page for two levels.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "QtPrinters.h"
#include "clinical/ResultList.h"
#include "clinical/QcChartDrawing.h"
#include "report/RecordingCanvas.h"
#include "clinical/ResultListPages.h"
#include "clinical/ResultSheetPage.h"

using namespace tubalyx;

namespace {

// Results are named P1 to Pn in order so a page's contents can be read off by name; every other
// field is the same in each row.
ResultList ListOf(int results) {
  QList<CliniExamListRow> rows;
  for (int i = 1; i <= results; ++i)
    rows << CliniExamListRow{{"姓名", QString("P%1").arg(i)}, {"稀释倍数", "10"}, {"实测值", "0.02 EU/mL"},
                             {"检测项目", "脂多糖"}, {"试剂批号", "L1"}};
  ResultList list;
  list.fill(rows);
  return list;
}

// The texts of every page of the list, drawn at 100 % so the positions read as in the layout.
QList<QStringList> DrawnPages(const ResultList& list) {
  // At scale 100 the recorded positions equal the layout units; the two dates go into the header
  // and the printed-time line.
  const PageSource pages = ResultListPages(MakeResultListPrint(list, "仁心医院", "2017-05-03_09:00", "2017-05-03  10:00:00", 100));
  QList<QStringList> drawn;
  for (int page = 0; page < pages.pageCount; ++page) {
    RecordingCanvas canvas;
    pages.drawPage(page, canvas);
    drawn << canvas.callsOf("text");
  }
  return drawn;
}

}  // namespace

// 32 results fill a page: P32 sits at 920 + 80 × 32 = 3480, and P33 opens page 2 on the first line
// under the repeated header.
TEST(ResultListPages, ThirtyThreeResultsMakeTwoPagesTheSecondWithHeaderAndOneResult) {
  const QList<QStringList> pages = DrawnPages(ListOf(33));
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("text 1142,400 仁心医院检验单"));  // 1590 - 64 × 7 characters
  EXPECT_TRUE(pages[0].contains("text 180,770 检验日期:2017-05-03_09:00"));
  EXPECT_TRUE(pages[0].contains("text 400,920 姓名"));
  EXPECT_TRUE(pages[0].contains("text 400,1000 P1"));
  EXPECT_TRUE(pages[0].contains("text 400,3480 P32"));  // line 32 at 920 + 80 × 32
  EXPECT_TRUE(pages[0].contains("text 2400,4000 第  1/2  页"));
  EXPECT_FALSE(pages[0].contains("text 400,3560 P33"));
  EXPECT_TRUE(pages[1].contains("text 400,920 姓名"));
  EXPECT_TRUE(pages[1].contains("text 400,1000 P33"));
  // The header 姓名 and P33 are the only texts in that column.
  EXPECT_EQ(pages[1].filter(QRegularExpression("^text 400,")).size(), 2);
  EXPECT_TRUE(pages[1].contains("text 2400,4000 第  2/2  页"));
}

TEST(ResultListPages, ResultsLeftOutLeaveNoGapAndAllLeftOutPrintsTheHeaderOnly) {
  ResultList list = ListOf(3);
  // Marking index 1 leaves out P2, so P3 takes the second line: 920 + 80 × 2 = 1080.
  list.toggleMark(1);
  QList<QStringList> pages = DrawnPages(list);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("text 400,1080 P3"));  // P3 moves up into P2's line

  // With all three marked, the list still prints one page that holds only the header.
  list.toggleMark(0);
  list.toggleMark(2);
  pages = DrawnPages(list);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(pages[0].filter(QRegularExpression("^text 400,")), QStringList({"text 400,920 姓名"}));
}

// 129 results give 4 × 32 = 128 lines, so P128 is the last line of page 4 and P129 appears on no
// page.
TEST(ResultListPages, MoreThan128ResultsPrintFourPagesNumberedOutOfFour) {
  const QList<QStringList> pages = DrawnPages(ListOf(129));
  ASSERT_EQ(pages.size(), 4);
  EXPECT_TRUE(pages[3].contains("text 400,3480 P128"));
  EXPECT_TRUE(pages[3].contains("text 2400,4000 第  4/4  页"));
  for (const QStringList& page : pages) EXPECT_FALSE(page.join("\n").contains("P129"));
}

TEST(ResultListPages, PositionsAndFontHeightsAreScaledAndTruncated) {
  const PageSource pages = ResultListPages(MakeResultListPrint(ListOf(1), "", "d", "t", 155));
  RecordingCanvas canvas;
  pages.drawPage(0, canvas);
  // The first recorded call is the black pen of width 1.
  EXPECT_EQ(canvas.calls().first(), "pen #000000 1");
  EXPECT_TRUE(canvas.calls().contains("font 楷体_GB2312 201"));  // 130 × 1.55 = 201.5
  // Each layout value times 1.55 and truncated: 180 → 279, 910 → 1410.5 → 1410, 3000 → 4650; the
  // text at 400,1000 becomes 620,1550.
  EXPECT_TRUE(canvas.calls().contains("line 279,1410 4650,1410"));  // 180, 910, 3000 at 155 %
  EXPECT_TRUE(canvas.calls().contains("text 620,1550 P1"));
}

TEST(ResultSheetPage, AnUntickedParticularIsLeftOutAndTheOthersKeepTheirPlaces) {
  CliniExamListRow row{{"姓名", "张三"}, {"科别", "内科"}, {"样本状态", "溶血"}, {"诊断", "发热"},
                       {"实测值", "0.2 EU/mL"}, {"检测项目", "脂多糖"}, {"送检日期", "2017-05-03_09:00"}};
  ResultSheetPrint print{"仁心医院检验报告单", MakeResultSheet(row, "2017-05-04 08:00:00"), {}, 100};
  RecordingCanvas all;
  DrawResultSheet(all, print);
  EXPECT_TRUE(all.calls().contains("text 2060,520 样本状态: 溶血"));
  EXPECT_TRUE(all.calls().contains("text 2060,580 诊  断: 发热"));
  EXPECT_TRUE(all.calls().contains("text 1160,780 0.2"));
  EXPECT_TRUE(all.calls().contains("text 1860,780 +"));
  EXPECT_TRUE(all.calls().contains("text 1160,1715 检验时间: 2017-05-03_09:00"));
  // With every particular ticked, the notes print four lines at x 280.
  EXPECT_EQ(all.callsOf("text").filter("text 280,").size(), 4);  // the four note lines

  // Unticking 备  注 removes the note lines, and unticking 检验日期 removes the line labelled 检验时间.
  print.unticked = {"样本状态", "备  注", "检验日期"};
  RecordingCanvas some;
  DrawResultSheet(some, print);
  EXPECT_FALSE(some.calls().join("\n").contains("样本状态: "));
  EXPECT_TRUE(some.calls().contains("text 2060,580 诊  断: 发热"));
  EXPECT_TRUE(some.calls().contains("text 1160,400 科    别: 内科"));
  EXPECT_TRUE(some.callsOf("text").filter("text 280,").isEmpty());
  EXPECT_FALSE(some.calls().join("\n").contains("检验时间"));
  // Leaving particulars out changes only texts; the rules come out identical.
  EXPECT_EQ(all.callsOf("line"), some.callsOf("line"));
}

TEST(QcChart, ValuesLieOnTheirStandardDeviationLines) {
  // z = (value − target) / sd, and y = 320 − (z + 4) × 35, so z = 0 lies four steps up and z = −3
  // one step up.
  EXPECT_EQ(QcPointY(0.25, 0.25, 0.05, 320), 320 - 4 * 35);  // "x"
  EXPECT_EQ(QcPointY(0.35, 0.25, 0.05, 320), 320 - 6 * 35);  // "+2sd"
  EXPECT_EQ(QcPointY(0.10, 0.25, 0.05, 320), 320 - 1 * 35);  // "-3sd"
  // 0.2625 gives z = 0.25, so 320 − 4.25 × 35 = 171.25, which rounds to 171.
  EXPECT_EQ(QcPointY(0.2625, 0.25, 0.05, 320), 171);  // 320 - 148.75, to the nearest integer
}

TEST(QcChart, ThePictureDrawsTheSdLinesAndJoinsThePlottedDays) {
  QcChartData chart{0.25, 0.05, {}};
  chart.daily[0] = 0.25;  // day 1
  // Days sit 24 apart from x 55, so day 4 is at 55 + 3 × 24 = 127, and one line joins it straight
  // to day 1.
  chart.daily[3] = 0.35;  // day 4; days 2 and 3 have no value and are bridged
  RecordingCanvas canvas;
  DrawQcPicture(canvas, chart);
  const QStringList calls = canvas.calls();
  // The background fill is the first call, drawn before any line.
  EXPECT_EQ(calls.first(), "fill 0,0 881x353 #ece9d8");
  EXPECT_TRUE(calls.contains("line 55,285 775,285"));  // k = 1, -3sd
  // The ±3 SD lines use a red pen of width 2, the ±2 SD lines gold, and the ±1 SD lines a grey pen
  // of width 1.
  EXPECT_EQ(calls[calls.indexOf("line 55,285 775,285") - 1], "pen #ff0000 2");
  EXPECT_EQ(calls[calls.indexOf("line 55,250 775,250") - 1], "pen #ffd700 2");
  EXPECT_EQ(calls[calls.indexOf("line 55,215 775,215") - 1], "pen #c0c0c0 1");  // k = 3
  // Each point is a 6 × 6 ellipse whose corner is its centre minus 3: (55, 180) → 52,177 and (127,
  // 110) → 124,107.
  EXPECT_EQ(canvas.callsOf("ellipse"), QStringList({"ellipse 52,177 6x6", "ellipse 124,107 6x6"}));
  EXPECT_TRUE(calls.contains("line 55,180 127,110"));
  EXPECT_TRUE(calls.contains("text 15,173      x"));
  EXPECT_TRUE(calls.contains("text 74,325 2"));
}

TEST(QcChart, ThePrintScalesBySixtiethsAndCarriesTheHeading) {
  // Scale 300 is five sixtieths, so every picture coordinate is multiplied by 5.
  QcChartPrint print{{0.25, 0.05, {}}, {"仁心医院", "脂多糖", "2017-05-03", "2017-05-28", "L1", "0.25", "0.05"}, 300};
  print.chart.daily[1] = 0.25;
  RecordingCanvas canvas;
  DrawQcPrint(canvas, print);
  const QStringList calls = canvas.calls();
  EXPECT_TRUE(calls.contains("line 575,3100 575,1700"));  // axis from (115, 620) up to 340, × 5
  EXPECT_EQ(calls[calls.indexOf("line 575,2400 4175,2400") - 1], "pen #000000 6");  // k = 4
  // Day 2 lies at 115 + 24 = 139 on the target line y 480; its corner is (136, 477) × 5 = 680,2385
  // and its size is 6 × 5 = 30.
  EXPECT_EQ(canvas.callsOf("ellipse"), QStringList({"ellipse 680,2385 30x30"}));  // (139, 480) ± 3
  EXPECT_TRUE(calls.contains("text 1550,600 常规室内质量控制图"));
  EXPECT_TRUE(calls.contains("text 550,1100 单    位:  仁心医院"));
  EXPECT_TRUE(calls.contains("text 2050,1100 起止日期:  2017-05-03   至   2017-05-28"));
  EXPECT_TRUE(calls.contains("text 3550,1225 靶值:  0.25   SD： 0.05"));
  EXPECT_TRUE(calls.contains("text 550,1350 试剂批号:  L1"));
}

TEST(QcChart, PointsBreakingARuleAreMarkedAndListedUnderThePrint) {
  // At scale 60 the factor is 1, so positions read as the picture's own coordinates, shifted onto
  // the page.
  QcChartPrint print{{0.25, 0.05, {}}, {"仁心医院", "脂多糖", "2017-05-03", "2017-05-28", "L1", "0.25", "0.05"}, 60};
  print.chart.daily[1] = 0.25;  // day 2 on the target
  print.chart.daily[4] = 0.41;  // day 5: z = 3.2, a rejection (1-3s) and its warning (1-2s)
  print.chart.daily[6] = 0.36;  // day 7: z = 2.2
  RecordingCanvas canvas;
  DrawQcPrint(canvas, print);
  const QStringList calls = canvas.calls();
  // Day 5 at x = 115 + 4 × 24, y = 620 − (3.2 + 4) × 35 = 368: red fill, names above.
  EXPECT_TRUE(calls.contains("fill 208,365 6x6 #ff0000"));
  EXPECT_TRUE(calls.contains("text 201,350 1-3s, 1-2s"));
  // Day 7 follows day 5 beyond +2 SD: 2-2s across runs makes it a rejection too.
  EXPECT_TRUE(calls.contains("text 249,385 2-2s, 1-2s"));
  // The listed rule breaks run 40 apart below the chart, one line per breaking day.
  EXPECT_TRUE(calls.contains("text 135,677 5日  1-3s  一个质控结果超出均值±3SD"));
  EXPECT_TRUE(calls.contains("text 135,717 7日  2-2s  同一批内两个水平、或同一水平连续两批，超出同侧2SD"));
  EXPECT_TRUE(canvas.callsOf("fill").filter("#b8860b").isEmpty());  // no warning-only point

  // With day 5 back on target, day 7 alone is beyond 2 SD: y = 620 − 6.2 × 35 = 403, so the gold
  // fill lands at 256,400.
  print.chart.daily[4] = 0.25;
  RecordingCanvas calm;
  DrawQcPrint(calm, print);
  EXPECT_TRUE(calm.calls().contains("fill 256,400 6x6 #b8860b"));  // day 7 alone: 1-2s, gold
  EXPECT_TRUE(calm.calls().contains("text 135,677 7日  1-2s  一个质控结果超出均值±2SD（警告）"));
}

TEST(QcChart, AnExcludedPointIsHollowAndUnjudgedAndALotChangeIsMarked) {
  // The two trailing braces hold the per-day excluded flags and control lots that the test sets
  // below.
  QcChartData chart{0.25, 0.05, {}, {}, {}, {}};
  chart.daily[0] = 0.25;  // day 1, lot Q6
  chart.daily[1] = 0.41;  // day 2, z = 3.2 but excluded
  chart.excluded[1] = true;
  chart.daily[3] = 0.20;  // day 4, the first result of lot Q7
  chart.controlLots[0] = chart.controlLots[1] = "Q6";
  chart.controlLots[3] = "Q7";
  RecordingCanvas canvas;
  DrawQcPicture(canvas, chart);
  const QStringList calls = canvas.calls();
  EXPECT_TRUE(calls.contains("fill 53,178 4x4 #000000"));  // day 1 solid
  // Day 2 at (79, 68), from 320 − 7.2 × 35, gets a 4 × 4 fill in the background colour at its
  // centre minus 2, so it shows hollow.
  EXPECT_TRUE(calls.contains("fill 77,66 4x4 #ece9d8"));   // day 2 hollow: painted in the background
  EXPECT_TRUE(calls.contains("ellipse 76,65 6x6"));        // and still plotted
  EXPECT_TRUE(calls.contains("line 55,180 79,68"));        // and joined
  EXPECT_TRUE(canvas.callsOf("fill").filter("#ff0000").isEmpty());  // not judged: no 1-3s
  EXPECT_TRUE(canvas.callsOf("text").filter("1-3s").isEmpty());
  // Lot Q7 begins on day 4: a line half a day before it, named at its top; Q6 is not a change.
  EXPECT_EQ(calls[calls.indexOf("line 115,320 115,40") - 1], "pen #0000cd 2");
  EXPECT_TRUE(calls.contains("text 117,42 Q7"));
  EXPECT_TRUE(canvas.callsOf("text").filter("Q6").isEmpty());

  QcChartPrint print{chart, {"仁心医院", "脂多糖", "2017-05-01", "2017-05-04", "L1", "0.25", "0.05"}, 60};
  print.chart.comments[1] = "复溶错误";
  RecordingCanvas page;
  DrawQcPrint(page, print);
  EXPECT_TRUE(page.calls().contains("fill 137,366 4x4 #ffffff"));  // hollow on paper too
  // On the print day 4 is at 115 + 3 × 24 = 187, so the lot line stands at 187 − 12 = 175.
  EXPECT_TRUE(page.calls().contains("line 175,620 175,340"));     // the lot line
  // Day 2 is left out: mean (0.25 + 0.20) / 2 = 0.225, sample SD √(2 × 0.025² / 1) = 0.03536, CV =
  // 0.03536 / 0.225 = 15.7 %.
  EXPECT_TRUE(page.calls().contains("text 420,655 n=2  均值=0.2250  SD=0.03536  CV=15.7%  排除1点"));
  EXPECT_TRUE(page.calls().contains("text 135,697 2日  已排除  复溶错误"));  // after "未违反质控规则"
}

TEST(QcChart, TwoLevelsShareOneZScoreChartOnScreenAndOnASecondPage) {
  QcChartData first{0.25, 0.05, {}, {}, {}, {}};
  first.daily[0] = 0.25;
  first.daily[2] = 0.36;  // z = 2.2
  QcChartData second{0.5, 0.08, {}, {}, {}, {}};
  second.daily[0] = 0.5;
  second.daily[2] = 0.68;  // z = 2.25: both levels beyond +2 SD in one run
  const std::vector<QcLevelChart> levels{{"质控阳性1", first}, {"质控阳性2", second}};
  RecordingCanvas canvas;
  DrawQcZPicture(canvas, levels);
  const QStringList calls = canvas.calls();
  // The z-score picture puts z = 0 at 180, the same height as the single-level picture's target
  // line.
  EXPECT_TRUE(calls.contains("line 55,180 775,180"));  // z = 0
  EXPECT_TRUE(calls.contains("ellipse 52,177 6x6"));   // level 1 circles, z = 0 on day 1
  // Level 2 uses diamonds whose edges join the points 4 units away from the centre, so day 1 gives
  // an edge from 55,176 to 59,180.
  EXPECT_TRUE(calls.contains("line 55,176 59,180"));   // level 2 diamonds, z = 0 on day 1
  EXPECT_TRUE(calls.contains("line 55,180 103,103"));  // level 1 joined: day 3 at z = 2.2
  // Day 3 is at 55 + 2 × 24 = 103; z = 2.25 gives 180 − 78.75 = 101.25, drawn at 101, while level
  // 1's z = 2.2 gives exactly 103.
  EXPECT_TRUE(calls.contains("line 55,180 103,101"));  // level 2 joined: z = 2.25
  EXPECT_TRUE(calls.contains("fill 100,100 6x6 #ff0000"));
  // Both levels beyond +2 SD on the same day make a rejection, so each point is filled red.
  EXPECT_TRUE(calls.contains("fill 100,98 6x6 #ff0000"));
  EXPECT_TRUE(calls.contains("text 798,62 质控阳性1"));
  EXPECT_TRUE(calls.contains("text 798,82 质控阳性2"));

  QcChartPrint print{first, {"仁心医院", "脂多糖", "2017-05-01", "2017-05-03", "L1", "0.25", "0.05"}, 60, levels};
  const PageSource pages = QcChartPages(print);
  // Levels in the print add a second page for the z-score chart; once they are cleared only the
  // single chart page is left.
  ASSERT_EQ(pages.pageCount, 2);
  RecordingCanvas page;
  pages.drawPage(1, page);
  EXPECT_TRUE(page.calls().contains("text 310,170 Z分数图（两个质控水平）"));
  EXPECT_TRUE(page.calls().contains("text 710,292 质控阳性2  靶值: 0.5000  SD: 0.08000"));
  EXPECT_FALSE(page.callsOf("text").filter("3日 质控阳性2  2-2s").isEmpty());
  print.levels.clear();
  EXPECT_EQ(QcChartPages(print).pageCount, 1);
}
