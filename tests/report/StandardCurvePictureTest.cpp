/*
 * Tests DrawStandardCurve's 650×450 plot of a standard curve on logarithmic axes. It covers the
 * concentration decades chosen from Cmax and the count of time divisions, taken from the longest
 * onset for a run's own curve or from tminSeconds for a file curve. For a run curve it checks the
 * points drawn as ellipses and the fitted line in red. A file curve must be drawn in blue as 50
 * segments with no points. The last test paints through PainterCanvas onto a real QImage to check
 * the actual pixels.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "QtPrinters.h"
#include "report/PainterCanvas.h"
#include "report/RecordingCanvas.h"
#include "product/StandardCurvePicture.h"

using namespace tubalyx;

namespace {

StandardCurvePlot RunPlot() {
  StandardCurvePlot plot;
  // lg T = 2.878494 - lg C / 3 through (0.03125, 2400), (0.25, 1200), (2, 600).
  plot.curve = {CurveKind::Linear, 2.878494, -1.0 / 3, 0, -1, 0.03125, 2};
  plot.points = {{0.03125, 2400}, {0.25, 1200}, {2, 600}};
  plot.longestOnsetSeconds = 2400;
  return plot;
}

// The rightmost label is the smallest power of ten not below Cmax, and the four labels span three
// decades below it: Cmax 0.5 and 1 both end at 1, while 5 ends at 10.
TEST(StandardCurvePicture, DecadeLabelsFollowCmax) {
  const std::pair<double, QStringList> cases[] = {
      {0.5, {"0.001", "0.01", "0.1", "1"}},
      {1, {"0.001", "0.01", "0.1", "1"}},
      {5, {"0.01", "0.1", "1", "10"}},
      {50, {"0.1", "1", "10", "100"}},
      {500, {"1", "10", "100", "1000"}},
  };
  for (const auto& [cmax, labels] : cases) {
    StandardCurvePlot plot = RunPlot();
    plot.curve.cmax = cmax;
    RecordingCanvas canvas;
    DrawStandardCurve(canvas, plot);
    QStringList expected;
    // Labels sit 200 pixels apart at y 430, starting at x 20.
    for (int i = 0; i < 4; ++i) expected << QStringLiteral("text %1,430 %2").arg(20 + 200 * i).arg(labels[i]);
    const QStringList texts = canvas.callsOf("text");
    // The decade labels must be the first four texts drawn.
    EXPECT_EQ(texts.mid(0, 4), expected) << cmax;
  }
}

TEST(StandardCurvePicture, TimeDivisions) {
  StandardCurvePlot own = RunPlot();
  const std::pair<double, int> ownCases[] = {
      {2400, 6},  // 40 min: trunc(lg2 41 + 1) = 6
      {1200, 5},  // 20 min: trunc(lg2 21 + 1) = 5
      {90, 2},    // 1.5 min rounds to 2: trunc(lg2 3 + 1) = 2
      {30, 6},    // 0.5 min rounds to 0: one division becomes 6
      {0, 6},
  };
  for (auto [seconds, divisions] : ownCases) {
    own.longestOnsetSeconds = seconds;
    EXPECT_EQ(TimeDivisions(own), divisions) << seconds;
  }
  StandardCurvePlot file = RunPlot();
  file.fileCurve = true;
  // File curves use the same rule on tminSeconds: 600 s is 10 min, and trunc(lg2 11 + 1) = 4. A
  // negative tmin gives 6.
  for (auto [tmin, divisions] : {std::pair{3200.0, 6}, {600.0, 4}, {-1.0, 6}, {-600.0, 6}}) {
    file.tminSeconds = tmin;
    EXPECT_EQ(TimeDivisions(file), divisions) << tmin;
  }
}

TEST(StandardCurvePicture, PointsAndCurveOfTheRunsOwnCurve) {
  RecordingCanvas canvas;
  DrawStandardCurve(canvas, RunPlot());
  // The plot starts by filling its whole area with the background colour, which the image test
  // finds again at (640,5) as (236,233,216).
  EXPECT_EQ(canvas.calls().first(), "fill 0,0 650x450 #ece9d8");
  // Cmax 2: decades from 0.01, x = 25 + round((lg C + 2) * 200); 6 divisions of 400/6:
  // y = 425 - round(lg2(T/60) * 66.667). (0.25, 1200 s): x = 25 + round(279.588) = 305,
  // y = 425 - round(4.32193 * 66.667) = 425 - 288 = 137.
  const QStringList ellipses = canvas.callsOf("ellipse");
  ASSERT_EQ(ellipses.size(), 3);
  // An ellipse is recorded by the top-left corner of its 8×8 box, so the point at (305,137)
  // appears as 301,133.
  EXPECT_EQ(ellipses[1], "ellipse 301,133 8x8");
  // One straight red line from Cmin to Cmax: (0.03125, 2400 s) -> x 25 + round(98.97) = 124,
  // y 425 - round(5.32193 * 66.667) = 70; (2, 600 s) -> x 25 + round(460.21) = 485,
  // y 425 - round(3.32193 * 66.667) = 204.
  const int red = canvas.calls().indexOf("pen #ff0000 1");
  ASSERT_GE(red, 0);
  // The only call after the red pen is a single line, because a linear curve needs no stepping.
  EXPECT_EQ(canvas.calls().mid(red + 1), QStringList{"line 124,70 485,204"});
}

TEST(StandardCurvePicture, FileCurveIsBlueWithoutPoints) {
  StandardCurvePlot plot = RunPlot();
  plot.fileCurve = true;
  plot.tminSeconds = 2400;
  plot.curve.kind = CurveKind::Quadratic;
  // A nonzero c with the Quadratic kind bends the curve, so it is drawn in steps instead of as one
  // line.
  plot.curve.c = 0.0188;
  RecordingCanvas canvas;
  DrawStandardCurve(canvas, plot);
  EXPECT_TRUE(canvas.callsOf("ellipse").isEmpty());
  const int blue = canvas.calls().indexOf("pen #0000ff 1");
  ASSERT_GE(blue, 0);
  EXPECT_EQ(canvas.calls().size() - blue - 1, 50);  // 50 steps in lg C

  plot.curve.cmax = plot.curve.cmin;  // one concentration: no curve
  canvas.clear();
  DrawStandardCurve(canvas, plot);
  // With cmax equal to cmin the blue pen is never chosen.
  EXPECT_EQ(canvas.calls().indexOf("pen #0000ff 1"), -1);
}

TEST(StandardCurvePicture, PaintsOnAnImage) {
  QImage image(650, 450, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    DrawStandardCurve(canvas, RunPlot());
  }
  EXPECT_EQ(image.pixelColor(640, 5), QColor(236, 233, 216));
  // x 225 is 25 + 200, the decade line at C = 0.1 when the decades start at 0.01.
  EXPECT_EQ(image.pixelColor(225, 300).red(), 128);  // major decade line in maroon
  int redPixels = 0;
  // The scan box covers the red line's ends, (124,70) and (485,204), with a margin.
  for (int x = 124; x <= 485; ++x)
    for (int y = 60; y < 215; ++y)
      if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80) ++redPixels;
  EXPECT_GT(redPixels, 300);
  // When TUBALYX_PICTURE_OUT is set, the painted image is saved to that path so it can be viewed.
  if (const QByteArray out = qgetenv("TUBALYX_PICTURE_OUT"); !out.isEmpty()) image.save(QString::fromLocal8Bit(out));
}

}  // namespace
