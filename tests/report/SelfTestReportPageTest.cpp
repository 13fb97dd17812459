/*
 * Tests DrawSelfTestReport's layout of a 128-well self-test page: the title, each well's cell
 * split at its first comma onto two lines, a verdict naming the flagged wells, the instrument
 * line, the date and the grid lines. It also checks that scalePercent multiplies both positions
 * and font sizes. Report fills every cell the same way except one cell that has no comma.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "report/RecordingCanvas.h"
#include "report/SelfTestReportPage.h"

using namespace tubalyx;

namespace {

SelfTestReport Report(int scale) {
  SelfTestReport r;
  // The well number is zero-padded to three digits, so 1 becomes "001".
  for (int k = 1; k <= 128; ++k) r.cells << QStringLiteral("%1: 10010,3,-2").arg(k, 3, 10, QLatin1Char('0'));
  // Index 1 is the second well, whose text lacks a comma.
  r.cells[1] = "(2)";
  r.model = "17-32-001";
  r.temperature = "37.0℃";
  r.testTime = "1800s";
  r.date = "2017-05-03";
  // Flagged wells 5 and 9 appear in the verdict as "005, 009".
  r.flaggedWells = {5, 9};
  r.scalePercent = scale;
  return r;
}

}  // namespace

TEST(SelfTestReportPage, LayoutAtFullScale) {
  RecordingCanvas canvas;
  DrawSelfTestReport(canvas, Report(100));
  const QStringList texts = canvas.callsOf("text");
  EXPECT_TRUE(texts.contains("text 800,300 动态试管检测仪自检报告"));
  // A cell's text before the comma goes on the upper line at y 520, and the rest goes 80 lower at
  // y 600.
  EXPECT_TRUE(texts.contains("text 320,520 001: 10010"));
  EXPECT_TRUE(texts.contains("text 320,600 3,-2"));
  EXPECT_TRUE(texts.contains("text 620,600 (2)"));  // no ",": second line only
  // The last well, 128, sits at the far right of the bottom grid row.
  EXPECT_TRUE(texts.contains("text 2420,2920 128: 10010"));
  EXPECT_TRUE(texts.contains("text 300,3220 自检结果：偏差超过±10‰: 005, 009"));
  EXPECT_TRUE(texts.contains("text 400,3370 仪器型号: 17-32-001   仪器温度: 37.0℃    测试时间: 1800s"));
  EXPECT_TRUE(texts.contains("text 1600,6620 检测日期:  2017-05-03"));
  const QStringList lines = canvas.callsOf("line");
  EXPECT_EQ(lines.size(), 17 + 9);
  EXPECT_TRUE(lines.contains("line 300,500 2700,500"));
  EXPECT_TRUE(lines.contains("line 2700,500 2700,3060"));
}

TEST(SelfTestReportPage, ScaleEnlargesPositionsAndFonts) {
  RecordingCanvas canvas;
  DrawSelfTestReport(canvas, Report(150));
  // At 150 % every coordinate grows by half: the title moves from (800,300) to (1200,450).
  EXPECT_TRUE(canvas.callsOf("text").contains("text 1200,450 动态试管检测仪自检报告"));
  EXPECT_TRUE(canvas.callsOf("font").contains("font 楷体 195"));
  // An empty list of flagged wells gives the normal verdict.
  EXPECT_EQ(SelfTestVerdict({}, 10), "自检结果：正常");
}
