#include "clinical/AnalysisCurves.h"

#include <cmath>
#include <optional>
#include <vector>

#include "clinical/CurveDisplay.h"
#include "clinical/CurveStore.h"
#include "clinical/GapStroke.h"
#include "kinetics/NumberText.h"
#include "kinetics/ReadingGaps.h"
#include "base/Canvas.h"
#include "base/CurveColours.h"

namespace tubalyx {

namespace {

constexpr double kLeft = 20;
constexpr double kBottom = 500;
constexpr double kWidth = 700;   // pixels of the time range
constexpr double kHeight = 490;  // pixels of the transmittance range
constexpr double kStep = 70;
constexpr int kThresholds[] = {94, 90, 85};
// Readings 13 to 15 are the baseline; the ones before it are drawn at 100 %.
constexpr int kLastLeadReading = 12;
constexpr int kFewestDrawnReadings = 16;

struct Scale {
  const CurveRanges& r;
  double minutes(int k) const { return k * 10 / 60.0; }
  QPointF point(int k, double relative) const {
    return {std::ceil(kLeft + (minutes(k) - r.timeFrom) * kWidth / (r.timeTo - r.timeFrom)),
            std::ceil(kBottom - (100 * relative - r.levelFrom) * kHeight / (r.levelTo - r.levelFrom))};
  }
};

void DrawFrame(Canvas& canvas, const CurveRanges& r) {
  canvas.fillRect(QRectF(0, 0, kAnalysisPlotSize.width(), kAnalysisPlotSize.height()), kCurveBackground);
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.setPen(kCurveAxisColour);
  canvas.line({kLeft, kBottom}, {kLeft, 5});
  canvas.line({kLeft, kBottom}, {725, kBottom});
  canvas.setPen(kCurveGridColour);
  for (int k = 1; k <= 7; ++k) canvas.line({kLeft, kBottom - kStep * k}, {720, kBottom - kStep * k});
  for (int k = 0; k <= 10; ++k) canvas.line({kLeft + kStep * k, kBottom}, {kLeft + kStep * k, 10});
  canvas.setPen(Qt::black);
  for (int k = 0; k <= 10; ++k)
    canvas.text({15 + kStep * k, 505}, FormatFixed(r.timeFrom + k * (r.timeTo - r.timeFrom) / 10.0, 1));
  canvas.text({25, 20}, QStringLiteral("RT%"));
  canvas.text({690, 485}, QStringLiteral("分钟"));
  canvas.setPen(kThresholdColour);
  if (r.levelTo <= r.levelFrom) return;
  for (int p : kThresholds) {
    const double y = std::round(kBottom - kHeight * (p - r.levelFrom) / (r.levelTo - r.levelFrom));
    canvas.line({kLeft, y}, {720, y});
    canvas.text({720, y - 6}, QString::number(p) + QLatin1Char('%'));
  }
}

// The transmittance labels are wider than the margin left of the axis: they go on last, each
// on its own patch of background, so neither the axis, the grid nor a curve runs through them.
void DrawLevelLabels(Canvas& canvas, const CurveRanges& r) {
  constexpr double kLabelWidth = 36, kLabelHeight = 14;
  canvas.setFont(kCurveFont, kCurveFontHeight);
  canvas.setPen(Qt::black);
  for (int k = 0; k <= 7; ++k) {
    const QPointF at(0, 493 - kStep * k);
    canvas.fillRect(QRectF(at, QSizeF(kLabelWidth, kLabelHeight)), kCurveBackground);
    canvas.text(at, FormatFixed(r.levelFrom + k * (r.levelTo - r.levelFrom) / 7.0, 1));
  }
}

bool Inside(const QPointF& p) { return p.y() >= 0 && p.y() <= kBottom; }

// The slot's stored readings with their lost marks, as every measure of them takes them.
Readings SlotReadings(const CurveStore& store, int slot, int n) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) values[size_t(k - 1)] = store.reading(slot, k);
  Readings readings = Readings::fromValues(std::move(values));
  for (int k : store.lost(slot)) readings.markLost(k);
  return readings;
}

// Draws one slot; the last point reached, or nothing when the slot draws no line. Lost
// readings are no points of the curve: the measured readings on either side of them are
// joined by a dashed stretch, and lost readings after the last measured one are not drawn.
std::optional<QPointF> DrawSlot(Canvas& canvas, const CurveStore& store, int slot, const Scale& scale) {
  int n = 0;
  while (n < CurveStore::kReadings && store.reading(slot, n + 1) > 0) ++n;
  if (n < kFewestDrawnReadings) return std::nullopt;
  const Readings readings = SlotReadings(store, slot, n);
  const double baseline = MeasuredBaseline(readings).value_or(0);
  if (baseline <= 0) return std::nullopt;
  const auto relative = [&](int k) { return k <= kLastLeadReading ? 1.0 : readings.at(k) / baseline; };
  std::optional<QPointF> last;
  for (int k = 1; k <= n && !last; ++k) {
    if (scale.minutes(k) > scale.r.timeTo) break;
    if (readings.isLost(k)) continue;
    const QPointF p = scale.point(k, relative(k));
    if (scale.minutes(k) >= scale.r.timeFrom && p.x() >= kLeft && Inside(p)) last = p;
  }
  if (!last) return std::nullopt;
  canvas.setPen(SlotCurveColour(slot));
  bool acrossGap = false;
  for (int k = 1; k <= n; ++k) {
    if (scale.minutes(k) < scale.r.timeFrom) continue;
    if (readings.isLost(k)) {
      acrossGap = true;
      continue;
    }
    const double r = relative(k);
    if (scale.minutes(k) > scale.r.timeTo || std::abs(r) < 1e-4) break;
    const QPointF p = scale.point(k, r);
    if (!Inside(p)) continue;
    if (acrossGap)
      ForEachGapDash(*last, p, [&](QPointF a, QPointF b) { canvas.line(a, b); });
    else
      canvas.line(*last, p);
    last = p;
    acrossGap = false;
  }
  return last;
}

}  // namespace

QColor SlotCurveColour(int slot) {
  // 0 to 12 as the acquisition's curves; then black and the classic hot-light and
  // active-caption colours.
  switch (slot % 16) {
    case 13: return Qt::black;
    case 14: return QColor(0, 102, 204);
    case 15: return QColor(0, 84, 227);
    default: return WellCurveColour(slot % 16);
  }
}

void DrawAnalysisCurves(Canvas& canvas, const CurveStore& store, const CurveRanges& ranges, bool labelled) {
  DrawFrame(canvas, ranges);
  // An empty range (the controls allow "from" equal to "to") has no scale to draw curves on.
  if (ranges.timeTo <= ranges.timeFrom || ranges.levelTo <= ranges.levelFrom) {
    DrawLevelLabels(canvas, ranges);
    return;
  }
  const Scale scale{ranges};
  for (int slot = 1; slot <= CurveStore::kSlots; ++slot) {
    if (!store.visible(slot)) continue;
    const std::optional<QPointF> last = DrawSlot(canvas, store, slot, scale);
    if (!last || slot % CurveStore::kSlotsPerResult != 1) continue;
    const int result = slot / CurveStore::kSlotsPerResult + 1;
    canvas.setPen(SlotCurveColour(slot));
    if (labelled) canvas.text(*last + QPointF(-50, 10), store.label(result));
    if (store.abnormal(result)) canvas.text(*last - QPointF(30, 0), QStringLiteral("■"));
  }
  DrawLevelLabels(canvas, ranges);
}

}  // namespace tubalyx
