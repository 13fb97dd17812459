#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "RunFixture.h"
#include "clinical/ClinicalRun.h"
#include "clinical/CurveChoice.h"
#include "clinical/CurveDisplay.h"
#include "clinical/AnalysisCurves.h"
#include "clinical/CurveStore.h"
#include "clinical/GapStroke.h"
#include "clinical/WellGrid.h"
#include "kinetics/Readings.h"
#include "report/PainterCanvas.h"
#include "report/RecordingCanvas.h"

#include <QImage>
#include <QLineF>
#include <QPainter>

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

// The lines a recording holds in one pen colour (a curve's), as segments.
QList<QLineF> Lines(const QStringList& calls, const QColor& colour) {
  QList<QLineF> lines;
  bool inColour = false;
  for (const QString& call : calls) {
    if (call.startsWith("pen ")) inColour = call.startsWith("pen " + colour.name() + " ");
    const QStringList parts = call.split(' ');
    if (!inColour || parts.size() != 3 || parts[0] != "line") continue;
    const QStringList a = parts[1].split(','), b = parts[2].split(',');
    lines << QLineF(a[0].toDouble(), a[1].toDouble(), b[0].toDouble(), b[1].toDouble());
  }
  return lines;
}

// What a curve shows across a gap from point `before` to point `after`: the lines that lie
// within it must be short dashes on the straight stretch between the two, leaving open spaces,
// and no line may rest on the level the lost slots carried.
void ExpectDashedAcross(const QList<QLineF>& lines, QPointF before, QPointF after, double carriedY) {
  const QLineF stretch(before, after);
  int dashes = 0;
  double drawn = 0;
  for (const QLineF& l : lines) {
    const bool within = std::min(l.x1(), l.x2()) >= before.x() && std::max(l.x1(), l.x2()) <= after.x() &&
                        std::min(l.y1(), l.y2()) >= std::min(before.y(), after.y()) &&
                        std::max(l.y1(), l.y2()) <= std::max(before.y(), after.y());
    if (!within || l.length() == 0) continue;
    ++dashes;
    drawn += l.length();
    EXPECT_LE(l.length(), kGapDash + 1.5) << "a solid line across the gap";
    for (QPointF p : {l.p1(), l.p2()}) {
      // Distance from the straight stretch (whole-pixel ends are off it by a pixel at most).
      const double off = std::abs((after.x() - before.x()) * (before.y() - p.y()) -
                                  (before.x() - p.x()) * (after.y() - before.y())) / stretch.length();
      EXPECT_LE(off, 1.5) << "dash off the stretch at " << p.x() << "," << p.y();
    }
  }
  EXPECT_GT(dashes, 2);
  EXPECT_LT(drawn, 0.8 * stretch.length()) << "the stretch has no open spaces";
  for (const QLineF& l : lines) {
    if (l.y1() != carriedY || l.y2() != carriedY) continue;
    EXPECT_TRUE(l.x2() <= before.x() || l.x1() >= after.x()) << "carried level drawn from " << l.x1() << " to " << l.x2();
  }
}

// Paints a picture for a person to look at when TUBALYX_SCREENSHOT_DIR names a folder.
void SavePicture(QSize size, const QString& name, const std::function<void(Canvas&)>& draw) {
  const QString folder = qEnvironmentVariable("TUBALYX_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  PainterCanvas canvas(painter);
  draw(canvas);
  painter.end();
  EXPECT_TRUE(image.save(folder + "/" + name));
}

// Readings 1..25 at 1000, slots 26..35 lost (carried at 1000), then measured readings falling
// to 70 %; `trailing` more lost slots after the last measured one.
WellReadingTable TableWithGap(int trailing) {
  WellReadingTable t = Table(std::vector<std::int32_t>(25, 1000));
  for (int k = 26; k <= 35; ++k) t.carryForward(kFullRunReadings);
  for (int k = 36; k <= 40; ++k) t.addReading(700, kFullRunReadings);
  for (int k = 1; k <= trailing; ++k) t.carryForward(kFullRunReadings);
  return t;
}

// Lost slots are no points of the live curve: the two measured readings on either side are
// joined by a dashed stretch, and lost slots after the last measured reading are not drawn.
TEST(CurveDisplay, LostSlotsShowAsADashedGapNotAsReadings) {
  const WellReadingTable gap = TableWithGap(20);
  ASSERT_EQ(gap.count(), 60);
  RecordingCanvas canvas;
  DrawWellCurve(canvas, 4, gap, true);
  // Reading 25 lies at x 67, reading 36 at x 83; 100 % at y 80, 70 % at y 290.
  const QList<QLineF> lines = Lines(canvas.calls(), WellCurveColour(4));
  ExpectDashedAcross(lines, {67, 80}, {83, 290}, 80);
  EXPECT_TRUE(canvas.calls().contains("line 83,290 84,290")) << "measured readings after the gap are solid";
  EXPECT_EQ(canvas.calls().last(), "text 79,275 4") << "the curve ends at reading 40, its last measured one";
  for (const QLineF& l : lines) EXPECT_LE(std::max(l.x1(), l.x2()), 89) << "lost slots after the end drawn";

  // The same values taken as measured draw a solid level line through the gap: the mark is
  // what makes the difference.
  RecordingCanvas measured;
  DrawWellCurve(measured, 4, Table(gap.values()), true);
  EXPECT_TRUE(measured.calls().contains("line 78,80 80,80"));
  EXPECT_FALSE(canvas.calls().contains("line 78,80 80,80"));

  SavePicture(kCurvePlotSize, "curve-gap-live.png", [&](Canvas& c) {
    DrawCurveAxes(c);
    DrawWellCurve(c, 4, gap, true);
  });
}

// The analysis page reads the lost marks from the stored reading string and draws the gap
// the same way; a stored sample's curve does not run on the values its lost slots carried.
TEST(CurveDisplay, AnalysisCurvesKeepTheGapsOfTheStoredReadings) {
  std::vector<std::int32_t> values(40, 1000);
  for (int k = 36; k <= 40; ++k) values[size_t(k - 1)] = 700;
  Readings readings = Readings::fromValues(values);
  for (int k = 26; k <= 35; ++k) readings.markLost(k);
  CurveStore store;
  // The last token is never stored (a full record's offset); a long one keeps the parse going.
  const QString last = "100000";
  ASSERT_EQ(store.parseInto(1, readings.toReadingString() + last), 40);
  EXPECT_EQ(store.lost(1), readings.lost());
  ASSERT_EQ(store.parseInto(1, Readings::fromValues(values).toReadingString() + last), 40);
  EXPECT_TRUE(store.lost(1).empty()) << "a slot parsed again keeps no marks of its earlier readings";
  store.parseInto(1, readings.toReadingString() + last);

  // Time 0..10 minutes over 700 px: reading k at x 20 + 70·k/6; level 40..110 % over 490 px.
  RecordingCanvas canvas;
  DrawAnalysisCurves(canvas, store, CurveRanges{0, 10, 40, 110}, false);
  const QList<QLineF> lines = Lines(canvas.calls(), SlotCurveColour(1));
  ExpectDashedAcross(lines, {312, 80}, {440, 290}, 80);
  EXPECT_TRUE(canvas.calls().contains("line 440,290 452,290"));

  SavePicture(kAnalysisPlotSize, "curve-gap-analysis.png",
              [&](Canvas& c) { DrawAnalysisCurves(c, store, CurveRanges{0, 10, 40, 110}, true); });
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
