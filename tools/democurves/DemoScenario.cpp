#include "DemoScenario.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "Scenario.h"
#include "curves/CurveItems.h"
#include "kinetics/Diagnostics.h"
#include "product/Regression.h"

namespace tubalyx {

namespace {

constexpr double kDefaultSlope = 0.15;
constexpr double kOnsetDrop = 0.05;    // the simulator's relative drop at the onset
constexpr double kReadingFloor = 0.3;  // the simulator's lowest relative reading
constexpr double kShortestOnset = 300;
constexpr double kLeastCurvature = 1e-3;  // a curve needs a quadratic term to be inverted
constexpr int kSamples = 25;
constexpr int kThresholds[] = {95, 94, 90, 85};
constexpr int kSignificantDigits = 4;  // short enough for all five curves to fit one code

struct ItemModel {
  QString item;
  QString lot;  // carries the month of making (YYMM), from which the validity follows
  double storedPerScenarioUnit;  // stored concentration = scenario concentration * this
  double readTime;               // measuring time of the item, also the OD read time
};

std::optional<ItemModel> ModelOf(const QString& curveName) {
  const QString name = curveName.toLower();
  if (name.contains(QLatin1String("glucan"))) return ItemModel{kGlucanItem, QStringLiteral("BG2610D1"), 0.001, 3600};
  if (name.contains(QLatin1String("endotoxin")))
    return ItemModel{kEndotoxinItem, QStringLiteral("LPS2610D1"), 1.0, 4500};
  return std::nullopt;
}

double OnsetAt(const SimulatedCurve& curve, double conc) { return std::pow(10.0, curve.a + curve.b * std::log10(conc)); }

double RelativeReading(const SimulatedCurve& curve, double onset, double seconds) {
  return std::max(kReadingFloor, 1.0 - kOnsetDrop * std::exp(curve.slope * (seconds - onset) / 60.0));
}

// The program's baseline is the mean of the readings at 130, 140 and 150 s: a fast tube has
// already begun to turn by then, so its measured times come later than the simulator's onset.
double BaselineShare(const SimulatedCurve& curve, double onset) {
  return (RelativeReading(curve, onset, 130) + RelativeReading(curve, onset, 140) + RelativeReading(curve, onset, 150)) / 3;
}

// The time at which the program sees the reading fall below p percent of its baseline.
double MeasuredTime(const SimulatedCurve& curve, double conc, int percent) {
  const double onset = OnsetAt(curve, conc);
  const double relative = percent / 100.0 * BaselineShare(curve, onset);
  return onset + 60.0 * std::log((1.0 - relative) / kOnsetDrop) / curve.slope;
}

double ConcAtOnset(const SimulatedCurve& curve, double seconds) {
  return std::pow(10.0, (std::log10(seconds) - curve.a) / curve.b);
}

// Through text, so that the number written and the number read back are the same double.
double Rounded(double value) { return QString::number(value, 'g', kSignificantDigits).toDouble(); }

DemoCurve Rounded(DemoCurve curve) {
  for (double* value : {&curve.a, &curve.b, &curve.c, &curve.r, &curve.minConc, &curve.maxConc}) *value = Rounded(*value);
  return curve;
}

std::vector<double> LogSpaced(double from, double to) {
  std::vector<double> values;
  for (int i = 0; i < kSamples; ++i)
    values.push_back(std::pow(10.0, std::log10(from) + (std::log10(to) - std::log10(from)) * i / (kSamples - 1)));
  return values;
}

DemoCurve KineticCurve(const SimulatedCurve& curve, const ItemModel& model, int percent) {
  const double lowest = curve.lowestConc > 0 ? curve.lowestConc : ConcAtOnset(curve, model.readTime);
  const double highest = curve.highestConc > 0 ? curve.highestConc : ConcAtOnset(curve, kShortestOnset);
  std::vector<double> x, y;
  for (double conc : LogSpaced(lowest, highest)) {
    x.push_back(std::log10(conc * model.storedPerScenarioUnit));
    y.push_back(std::log10(MeasuredTime(curve, conc, percent)));
  }
  DemoCurve out{double(percent), 0, 0, 0, 0, lowest * model.storedPerScenarioUnit, highest * model.storedPerScenarioUnit};
  DiagnosticList unused;  // the sampled points always have distinct concentrations
  const std::optional<ParabolaFit> parabola = FitParabola(x, y, unused);
  if (parabola && std::abs(parabola->c) >= kLeastCurvature) {
    out.a = parabola->a, out.b = parabola->b, out.c = parabola->c, out.r = parabola->r;
    return out;
  }
  // A straight line in log-log form: a small fixed quadratic term, the line fitted around it.
  for (size_t i = 0; i < x.size(); ++i) y[i] -= kLeastCurvature * x[i] * x[i];
  const std::optional<LineFit> line = FitLine(x, y, unused);
  if (line) out.a = line->a, out.b = line->b, out.c = kLeastCurvature, out.r = line->r;
  return out;
}

// OD = -lg(relative reading) at the read time, for tubes that turn too late to be timed.
DemoCurve OpticalDensityCurve(const SimulatedCurve& curve, const ItemModel& model) {
  const double t = model.readTime;
  const double lowest = ConcAtOnset(curve, 2 * t);
  const double highest = ConcAtOnset(curve, t);
  std::vector<double> conc, od;
  for (double c : LogSpaced(lowest, highest)) {
    const double onset = OnsetAt(curve, c);
    conc.push_back(c * model.storedPerScenarioUnit);
    od.push_back(-std::log10(RelativeReading(curve, onset, t) / BaselineShare(curve, onset)));
  }
  DemoCurve out{t, 0, 0, 0, 0, conc.front(), conc.back()};
  DiagnosticList unused;  // the sampled points always have distinct concentrations
  if (const std::optional<LineFit> line = FitLine(conc, od, unused)) out.a = line->a, out.b = line->b, out.r = line->r;
  return out;
}

}  // namespace

QList<SimulatedCurve> ReadScenarioCurves(const QString& scenarioPath, QString* error) {
  sim::Scenario scenario;
  try {
    scenario = sim::Scenario::load(scenarioPath);
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return {};
  }
  QList<SimulatedCurve> curves;
  for (auto it = scenario.curves.cbegin(); it != scenario.curves.cend(); ++it)
    curves.append({it.key(), it.value().first, it.value().second, 0});
  for (SimulatedCurve& curve : curves) {
    double sum = 0;
    int wells = 0;
    for (const sim::Tube& tube : scenario.tubes) {
      if (tube.curve != curve.name) continue;
      sum += tube.slope;
      ++wells;
      const double conc = tube.conc;
      if (conc <= 0) continue;
      curve.lowestConc = curve.lowestConc > 0 ? std::min(curve.lowestConc, conc / 2) : conc / 2;
      curve.highestConc = std::max(curve.highestConc, conc * 2);
    }
    curve.slope = wells > 0 ? sum / wells : kDefaultSlope;
  }
  return curves;
}

std::optional<DemoLot> DemoLotFor(const SimulatedCurve& curve, const QDate& date) {
  const std::optional<ItemModel> model = ModelOf(curve.name);
  if (!model || curve.b >= 0 || curve.slope <= 0) return std::nullopt;
  DemoLot lot{model->lot, model->item, date.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("TEVO"), {}};
  for (int percent : kThresholds) lot.curves << Rounded(KineticCurve(curve, *model, percent));
  lot.curves << Rounded(OpticalDensityCurve(curve, *model));
  return lot;
}

}  // namespace tubalyx
