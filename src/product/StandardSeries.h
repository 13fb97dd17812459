#pragma once
// The run's standard series: which analysis-grid rows are valid standard tubes, how replicate
// tubes merge before the fit ("均值回归"), and the fit of the run's own curve.
#include <QString>
#include <optional>
#include <vector>

#include "kinetics/Diagnostics.h"
#include "product/StandardCurve.h"

namespace tubalyx {

// The three grid cells the standard series reads: tube name, standard concentration, onset.
struct StandardTube {
  QString name;
  QString concentration;
  QString onset;  // may carry a leading ">" (the tube did not reach the threshold): left out of the fit
};

struct StandardPoint {
  double concentration = 0;
  double onset = 0;
};

// The curve-file form of a point: the texts as the grid shows them.
struct StandardPointText {
  QString concentration;
  QString onset;
};

// Valid standard rows in grid order: name contains the item's standard word, not "无效".
bool IsValidStandard(const StandardTube& tube, const QString& standardWord);

// Number of distinct standard concentrations (replicates on consecutive rows count once);
// a run needs 3 for a curve of its own.
int CountStandardConcentrations(const std::vector<StandardTube>& grid, const QString& standardWord);

// Replicates of one concentration (within 1e-6) become one point at their mean onset;
// concentrations of 0 (within 1e-5) are dropped.
std::vector<StandardPoint> MergeReplicates(std::vector<StandardPoint> points);

struct RunCurveFit {
  std::optional<StandardCurve> curve;       // no value: no fit (see error or the diagnostics)
  std::vector<StandardPoint> fittedPoints;  // after merging, as drawn on the picture
  std::vector<StandardPointText> filePoints;  // valid standards in grid order, for the curve file
  int censoredTubes = 0;  // valid standards that never reached the threshold: neither fitted nor filed
  QString error;  // a cell that is not a number: the conversion message; the fit is not done
};

// Standards whose onset is ">" (no reaction within the run) are neither fitted nor written to the
// curve file, and the curve's concentration range is that of the standards it stands on.
RunCurveFit FitRunCurve(const std::vector<StandardTube>& grid, const QString& standardWord,
                        bool meanRegression, CurveKind kind, Diagnostics& diagnostics);

}  // namespace tubalyx
