#pragma once
// The validity verdicts of a product run: each acceptance criterion of the chosen criteria
// set with the value measured in the run, its limit, the verdict and a one-line reason, and
// the run's overall verdict. Judging only reads the analysis: no number of it is changed.
// Values are judged as the analysis shows them (r with 4 decimals, percentages with 2).
#include <QString>
#include <optional>
#include <vector>

#include "product/AnalysisGrid.h"
#include "product/GridComputation.h"
#include "product/ProductItem.h"
#include "product/RunCriteria.h"
#include "product/StandardCurve.h"

namespace tubalyx {

class ProductAnalysis;

enum class Verdict { Pass, Fail, Undecided };
// "符合", "不符合", "无法判断".
QString VerdictText(Verdict verdict);

struct CriterionVerdict {
  QString criterion;  // "标准曲线", "阴性对照", "回收率 样品A L1 10×", ...
  QString measured;
  QString limit;
  Verdict verdict = Verdict::Undecided;
  QString reason;
};

struct RunVerdicts {
  QString criteriaName;
  std::vector<CriterionVerdict> items;
  Verdict overall = Verdict::Undecided;
  QString overallReason;
};

// What judging reads of an analysed run.
struct RunFindings {
  const AnalysisGridRows* grid = nullptr;
  ProductItem item = ProductItem::Endotoxin;
  std::optional<StandardCurve> curve;
  CurveSource source = CurveSource::Run;
  // The run's 检测灵敏度 as typed in its head: shown beside λ, which is always the lowest
  // concentration of the standard curve (of the curve file, for a file curve).
  QString sensitivityText;
};

RunVerdicts JudgeRun(const RunFindings& run, const RunCriteria& criteria);
RunVerdicts JudgeRun(const ProductAnalysis& analysis, const RunCriteria& criteria);

}  // namespace tubalyx
