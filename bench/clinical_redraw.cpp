// Redrawing the curve sheet of a full clinical run into the window's images: all 128 curves
// with the axes, the temperature strip and the well grid markers.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "clinical/CurveChoice.h"
#include "clinical/CurveDisplay.h"
#include "clinical/WellGrid.h"
#include "clinical_fixture.h"
#include "report/PainterCanvas.h"

namespace {

using namespace bench;

void BM_ClinicalRedraw(benchmark::State& state) {
  FullRun full;
  CurveChoice choice;
  choice.showAll();
  QImage plot(kCurvePlotSize, QImage::Format_RGB32);
  QImage strip(kTemperatureStripSize, QImage::Format_RGB32);
  for (auto _ : state) {
    {
      QPainter painter(&plot);
      PainterCanvas canvas(painter);
      DrawShownCurves(canvas, full.run, choice);
    }
    {
      QPainter painter(&strip);
      PainterCanvas canvas(painter);
      DrawTemperatureStrip(canvas, full.run.temperatures());
    }
    benchmark::DoNotOptimize(ComputeWellMarkers(full.run, full.table));
  }
}
BENCHMARK(BM_ClinicalRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
