/*
 * Selects valid standard tubes from grid cells, counts their distinct concentrations and fits the
 * run's own curve. FitRunCurve parses each valid, uncensored tube and records its texts for the
 * curve file. It optionally merges replicates with MergeReplicates, then regresses lg onset on lg
 * concentration with FitLine or FitParabola. Points dropped along the way are noted on the
 * diagnostics.
 */
#include "product/StandardSeries.h"

#include <algorithm>
#include <cmath>

#include "kinetics/NumberText.h"
#include "product/Regression.h"

namespace tubalyx {

namespace {

// A ">" onset is the time the run ended without the tube reacting: a bound, not a time the
// standard gave, so it must not pull the curve.
bool Censored(const StandardTube& tube) { return tube.onset.trimmed().startsWith(QLatin1Char('>')); }

// Points that cannot lie on a log-log curve are left out of the fit (and named on the diagnostics).
bool OnLogScale(const StandardPoint& p, Diagnostics& diagnostics) {
  if (p.concentration > 0 && p.onset > 0) return true;
  diagnostics.note(QStringLiteral("FitRunCurve: point %1 / %2 s left out (no logarithm)")
                      .arg(FormatGeneral(p.concentration), FormatGeneral(p.onset)));
  return false;
}

}  // namespace

bool IsValidStandard(const StandardTube& tube, const QString& standardWord) {
  const QString name = tube.name.trimmed();
  // The name is trimmed first; "无效" anywhere excludes the tube even when it holds the standard
  // word.
  return name.contains(standardWord) && !name.contains(QStringLiteral("无效"));
}

int CountStandardConcentrations(const std::vector<StandardTube>& grid, const QString& standardWord) {
  std::vector<QString> valid;
  for (const StandardTube& tube : grid)
    if (IsValidStandard(tube, standardWord)) valid.push_back(tube.concentration);
  QString last;
  int count = 0;
  for (std::size_t p = 0; p < valid.size(); ++p) {
    // Texts are compared as written, so "1" and "1.0" count twice. Example
    // "1","1","0.5","0.5","0.25": the second 1 and the second 0.5 are skipped, giving 3.
    if (valid[p] == last) continue;
    ++count;
    // A text is remembered only when it appears again later. Its later copies are then skipped
    // until another repeated text replaces it.
    if (std::find(valid.begin() + p + 1, valid.end(), valid[p]) != valid.end()) last = valid[p];
  }
  return count;
}

std::vector<StandardPoint> MergeReplicates(std::vector<StandardPoint> points) {
  std::vector<StandardPoint> merged;
  std::vector<bool> taken(points.size(), false);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (taken[i]) continue;
    StandardPoint point = points[i];
    // Only positive concentrations are grouped, each around its first point and compared with that
    // point alone. Example (1, 300 s), (1, 320 s), (0.5, 400 s) becomes (1, 310 s), (0.5, 400 s).
    if (point.concentration > 0) {
      double sum = point.onset;
      int count = 1;
      for (std::size_t j = i + 1; j < points.size(); ++j) {
        if (taken[j] || std::fabs(points[j].concentration - point.concentration) >= 1e-6) continue;
        sum += points[j].onset;
        ++count;
        taken[j] = true;
      }
      point.onset = sum / count;
    }
    // Negative concentrations beyond 1e-5 are kept unmerged, and OnLogScale then rejects them.
    if (std::fabs(point.concentration) > 1e-5) merged.push_back(point);
  }
  return merged;
}

RunCurveFit FitRunCurve(const std::vector<StandardTube>& grid, const QString& standardWord,
                        bool meanRegression, CurveKind kind, Diagnostics& diagnostics) {
  RunCurveFit result;
  std::vector<StandardPoint> points;
  for (const StandardTube& tube : grid) {
    if (!IsValidStandard(tube, standardWord)) continue;
    if (Censored(tube)) {
      ++result.censoredTubes;
      continue;
    }
    const QString concText = tube.concentration.trimmed();
    const QString onsetText = tube.onset.trimmed();
    const std::optional<double> c = ParseDecimal(concText);
    const std::optional<double> t = ParseDecimal(onsetText);
    // The first unparsable cell ends the fit with no curve. filePoints keeps the texts gathered so
    // far, and fittedPoints stays empty.
    if (!c || !t) {
      result.error = NotANumberMessage(!c ? concText : onsetText);
      return result;
    }
    points.push_back({*c, *t});
    result.filePoints.push_back({concText, onsetText});
  }
  StandardCurve curve;
  curve.kind = kind;
  if (!points.empty()) {
    const auto [lo, hi] = std::minmax_element(points.begin(), points.end(), [](auto& p, auto& q) {
      return p.concentration < q.concentration;
    });
    // The range covers every parsed point, before merging and before the log-scale filter.
    curve.cmin = lo->concentration;
    curve.cmax = hi->concentration;
  }
  result.fittedPoints = meanRegression ? MergeReplicates(points) : points;
  std::vector<double> x, y;
  for (const StandardPoint& p : result.fittedPoints) {
    if (!OnLogScale(p, diagnostics)) continue;
    x.push_back(std::log10(p.concentration));
    y.push_back(std::log10(p.onset));
  }
  if (kind == CurveKind::Linear) {
    const std::optional<LineFit> fit = FitLine(x, y, diagnostics);
    // A failed fit returns the points and texts without a curve.
    if (!fit) return result;
    curve.a = fit->a;
    curve.b = fit->b;
    curve.r = fit->r;
  } else {
    const std::optional<ParabolaFit> fit = FitParabola(x, y, diagnostics);
    if (!fit) return result;
    curve.a = fit->a;
    curve.b = fit->b;
    curve.c = fit->c;
    curve.r = fit->r;
  }
  result.curve = curve;
  return result;
}

}  // namespace tubalyx
