#pragma once
// The group-by-group results of the analysis grid, in their fixed order: mean onset time,
// measured value, concentration referred to the undiluted sample, coefficient of variation,
// spike recovery, range marks and the reported result. A cell that cannot be worked out (no
// onset, no curve, no logarithm, a divisor of 0) stays empty and leaves a line in the error
// log; the other cells are still computed.
#include <array>
#include <optional>
#include <vector>

#include "product/AnalysisGrid.h"
#include "product/ProductItem.h"
#include "product/StandardCurve.h"

namespace tubalyx {

enum class CurveSource { Run = 0, LinearFile = 1, QuadraticFile = 2 };

struct GridComputation {
  ProductItem item = ProductItem::Endotoxin;
  // No curve: only mean times, coefficients of variation and range marks.
  std::optional<StandardCurve> curve;
  CurveSource source = CurveSource::Run;
  int intervalSeconds = 10;
  std::array<int, kGridRows> counts{};  // readings per tube
};

void ComputeGrid(AnalysisGridRows& grid, const GridComputation& how);

// The steps, exposed for the tests of their own rules.
void ComputeMeanTimes(AnalysisGridRows& grid);
void ComputeRecoveries(AnalysisGridRows& grid);
void MarkRanges(AnalysisGridRows& grid, const GridComputation& how);
void ComputeResults(AnalysisGridRows& grid, const GridComputation& how);

// The result of a replicate group none of whose tubes has an onset because each fell in lost
// readings (the onset cell's mark).
inline const QString kRetestForMissingReadings = QStringLiteral("读数缺失，需复检");
// Tube numbers (1-based) of the valid tubes of a group whose onset fell in lost readings.
std::vector<int> TubesInGap(const AnalysisGridRows& grid, const QString& key);
// Group leaders without a mean time because every tube's onset fell in lost readings get
// kRetestForMissingReadings as their result.
void MarkMissingReadings(AnalysisGridRows& grid);

}  // namespace tubalyx
