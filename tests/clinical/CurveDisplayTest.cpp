#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "RunFixture.h"
#include "clinical/ClinicalRun.h"
#include "clinical/CurveChoice.h"
#include "clinical/CurveDisplay.h"
#include "clinical/WellGrid.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;

namespace {

WellReadingTable Table(std::vector<std::int32_t> values) {
  WellReadingTable t;
  for (std::int32_t v : values) t.addReading(v, kFullRunReadings);
  return t;
}

TEST(CurveDisplay, CurveStartsAtReading15AndEndsAtAZeroedReading) {
  RecordingCanvas canvas;
  DrawWellCurve(canvas, 3, Table(std::vector<std::int32_t>(15, 1000)), false);
  EXPECT_TRUE(canvas.calls().isEmpty());

  DrawWellCurve(canvas, 3, Table(std::vector<std::int32_t>(16, 1000)), false);
  EXPECT_EQ(canvas.callsOf("line"), QStringList({"line 30,80 52,80", "line 52,80 52,80", "line 52,80 53,80"}));
  EXPECT_EQ(canvas.callsOf("pen"), QStringList{"pen #808000 1"});

  // Down to 85 % at reading 20 (on the red line), then a zeroed reading.
  std::vector<std::int32_t> falling(19, 1000);
  falling.push_back(850);
  WellReadingTable t = Table(falling);
  canvas.clear();
  DrawWellCurve(canvas, 4, t, true);
  EXPECT_EQ(canvas.callsOf("line").last(), "line 58,80 59,185");
  EXPECT_EQ(canvas.callsOf("text"), QStringList{"text 49,170 4"});

  t.zeroReadings();
  canvas.clear();
  DrawWellCurve(canvas, 4, t, false);
  EXPECT_TRUE(canvas.calls().isEmpty());  // a stored sample's baseline is 0

  // Below 40 % a curve leaves the frame through the time axis: it is clipped there, never
  // drawn along the axis over its labels, and its number stays on the frame.
  std::vector<std::int32_t> deep(19, 1000);
  deep.insert(deep.end(), {700, 300, 200, 100});
  canvas.clear();
  DrawWellCurve(canvas, 4, Table(deep), true);
  const QStringList lines = canvas.callsOf("line");
  EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({"line 58,80 59,290", "line 59,290 61,500"}));
  EXPECT_EQ(canvas.callsOf("text"), QStringList{"text 54,485 4"});
}

TEST(CurveDisplay, AxesAndTemperatureStrip) {
  RecordingCanvas plot;
  DrawCurveAxes(plot);
  EXPECT_EQ(plot.calls().first(), "fill 0,0 729x530 #ece9d8");
  EXPECT_TRUE(plot.calls().contains("text 91,505 7.5"));
  EXPECT_TRUE(plot.calls().contains("text 685,179 85%"));
  // The threshold labels are black, their lines red.
  const QStringList calls = plot.calls();
  EXPECT_EQ(calls.at(calls.indexOf("text 685,179 85%") - 1), "pen #000000 1");
  EXPECT_TRUE(plot.calls().contains("line 30,185 690,185"));

  RecordingCanvas strip;
  DrawTemperatureStrip(strip, {"370", "365", "x"});
  const QStringList lines = strip.callsOf("line");
  EXPECT_EQ(lines.mid(lines.size() - 3),
            QStringList({"line 30,35 31,35", "line 31,35 32,45", "line 32,45 34,35"}));
}

class WellGridTest : public RunFixtureBase, public ::testing::Test {
 protected:
  class NoJudge : public SampleJudge {
    SampleResult liveResult(const RunSample&) override { return {}; }
    SampleResult store(const RunSample&) override { return {}; }
  } judge;
};

TEST_F(WellGridTest, MarkersAndColours) {
  ClinicalRun run(table, judge, clock, prompter, "王");
  fill(1, "清", kGlucanItem, 1);
  fill(2, "浊", kGlucanItem, 1);
  fill(3, "升", kEndotoxinItem, 1);
  run.start();
  for (int q = 1; q <= 20; ++q) {
    CycleData cycle;
    for (int w = 1; w <= 4; ++w) cycle.present[w - 1] = true;
    cycle.readings = {1000, q == 2 ? 200 : 1000, 1000 + 20 * std::max(q - 16, 0), 1000};  // well 3 rises
    run.cycleCompleted(cycle);
  }
  const WellMarkers markers = ComputeWellMarkers(run, table);
  EXPECT_EQ(markers.text[0], "B");
  EXPECT_EQ(markers.text[1], "B**");
  EXPECT_EQ(markers.text[2], "L*");
  EXPECT_EQ(markers.text[3], "");  // no item in the table
  EXPECT_TRUE(markers.tooTurbid);
  // A stored sample (item cleared, readings zeroed) keeps a normal cell, not "no data".
  for (int q = 21; q <= 360; ++q) {
    CycleData cycle;
    cycle.present[0] = true;
    cycle.readings[0] = 1000;
    run.cycleCompleted(cycle);
  }
  run.tickPass();
  ASSERT_EQ(table.cell(1, TubeColumn::Item), "");
  EXPECT_EQ(ComputeWellMarkers(run, table).text[0], kStoredMarker);
  // A glucan well goes on reading after its store at 60 minutes: the mark follows the stored
  // state, not the readings, until the tube is pulled.
  CycleData later;
  later.present[0] = true;
  later.readings[0] = 990;
  run.cycleCompleted(later);
  EXPECT_EQ(ComputeWellMarkers(run, table).text[0], kStoredMarker);
  CycleData pulled;
  run.cycleCompleted(pulled);
  EXPECT_FALSE(run.stored(1));
  EXPECT_EQ(ComputeWellMarkers(run, table).text[0], "");
  EXPECT_EQ(WellCellColour(kStoredMarker, 1, 1, 32), QColor(0, 128, 0));
  EXPECT_EQ(WellCellColour("B", 1, 1, 32), QColor(0, 128, 0));

  EXPECT_EQ(WellCellColour("B**", 1, 2, 32), QColor(Qt::black));
  EXPECT_EQ(WellCellColour("l*", 1, 3, 32), QColor(Qt::red));
  EXPECT_EQ(WellCellColour("", 2, 16, 32), QColor(Qt::yellow));
  EXPECT_EQ(WellCellColour("", 3, 1, 32), QColor(212, 208, 200));
  EXPECT_EQ(WellCellColour("", 1, 1, 0), QColor(212, 208, 200));  // before the module scan
  EXPECT_EQ(WellCellColour("", 1, 8, 8), QColor(Qt::yellow));      // one module: wells 1 to 8
  EXPECT_EQ(WellCellColour("", 1, 9, 8), QColor(212, 208, 200));
  EXPECT_EQ(WellCellColour("B", 0, 1, 32), QColor(212, 208, 200));
  EXPECT_EQ(WellAt(GridColumnOf(40), GridRowOf(40)), 40);
  EXPECT_EQ(GridColumnOf(16), 1);
  EXPECT_EQ(GridColumnOf(17), 2);
}

TEST(CurveChoice, ChoosingAndStepping) {
  CurveChoice c;
  c.showAll();
  c.choose(5);  // only redraws in this mode
  EXPECT_TRUE(c.shown(7));
  EXPECT_FALSE(c.stepsEnabled());

  c.setMode(CurveChoice::Mode::ShowChosen);
  EXPECT_FALSE(c.shown(7));
  EXPECT_EQ(c.hint(), "双击显示指定曲线!");
  c.choose(7);
  c.next();
  EXPECT_TRUE(c.shown(7));
  EXPECT_TRUE(c.shown(8));
  EXPECT_EQ(c.current(), 8);
  EXPECT_TRUE(c.stepsEnabled());

  c.setMode(CurveChoice::Mode::EraseChosen);
  EXPECT_EQ(c.hint(), "双击擦除指定曲线!");
  c.previous();
  EXPECT_FALSE(c.shown(7));
  EXPECT_TRUE(c.shown(8));
  c.choose(1);
  c.previous();  // not below 1
  EXPECT_EQ(c.current(), 1);

  c.setMode(CurveChoice::Mode::EraseAll);
  EXPECT_FALSE(c.shown(8));
  EXPECT_EQ(c.hint(), "");
}

}  // namespace
