#pragma once
// The analysis of one stored product run: the tubes' onset times at the chosen threshold,
// the run's own standard curve (or a stored one when the run has fewer than three standard
// concentrations), the analysis grid group by group, and the exclusion of single tubes.
// The analysis window binds its controls to this engine; messages go through the prompter.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "db/InstruReportDataTable.h"
#include "product/AnalysisGrid.h"
#include "product/CurveFile.h"
#include "product/GridComputation.h"
#include "product/ProductDataFile.h"
#include "product/ProductItem.h"
#include "product/StandardSeries.h"

namespace tubalyx {

class DataPaths;
class Prompter;

inline const QString kIntervalErrorMessage = QStringLiteral("采样周期数据错误！");
inline const QString kNoCurveMessage = QStringLiteral("无对应标准曲线，重新手工加载！");
inline const QString kTooFewStandardsMessage = QStringLiteral("标准管浓度少于3个，无标准曲线！");
inline const QString kToggleRefusedMessage = QStringLiteral("调用标准曲线时不能进行 “有效/无效”  转换！");

// Threshold percent and curve kind an item starts with: endotoxin 95 and a straight line,
// lipopolysaccharide and glucan 90 and a parabola.
int ItemThreshold(ProductItem item);
CurveKind ItemCurveKind(ProductItem item);
// A tube's name after a toggle: the exclusion mark added, or taken off an excluded tube.
QString ToggledTubeName(const QString& name);

class ProductAnalysis {
 public:
  ProductAnalysis(const DataPaths& paths, Prompter& prompter);

  // Choosing the item sets the threshold and curve kind; the next analysis uses them.
  void setItem(ProductItem item);
  ProductItem item() const { return item_; }
  // The item the grid was analysed for: a new choice of item takes effect at the next analysis.
  ProductItem analysedItem() const { return analysedItem_; }
  void setThresholdPercent(int percent) { threshold_ = percent; }
  int thresholdPercent() const { return threshold_; }
  void setMeanRegression(bool on) { meanRegression_ = on; }
  bool meanRegression() const { return meanRegression_; }

  // Analyses a loaded run from scratch (curve source: the run's own standards); also the
  // re-analysis after a threshold, scale or mean-regression change (exclusions are dropped).
  // `identity` names the run in the audit trail (without one: its 检验日期 alone).
  void open(const ProductRunFile& run, ProductRunIdentity identity = {});
  void reanalyse();
  // Forgets the open run: nothing is shown, stored or printed until the next run opens.
  void clear();
  bool hasRun() const { return hasRun_; }
  // Double click on the name of grid row `row` (0-based). False when refused.
  bool toggleValid(int row);
  // Whether the row may be toggled now: a named tube of an open run analysed with its own
  // standards (a refusal for a loaded curve is told).
  bool toggleAllowed(int row);
  const ProductRunIdentity& identity() const { return identity_; }
  // "调用": compute with a stored curve file. False (and nothing changed) when it is invalid.
  bool loadCurveFile(const QString& path);

  const ProductHead& head() const { return run_.head; }
  const AnalysisGridRows& grid() const { return grid_; }
  int intervalSeconds() const { return interval_; }
  int count(int tube) const { return counts_[size_t(tube - 1)]; }
  const std::vector<double>& readings(int tube) const { return readings_[size_t(tube - 1)]; }
  // The tube's readings that the instrument never gave (carried in the file), 1-based.
  const std::vector<int>& lost(int tube) const { return run_.lost[size_t(tube - 1)]; }
  // The number of such readings of every tube (what the printed report marks).
  std::array<int, kGridRows> lostReadingCounts() const;
  // The incubator temperature of every poll in tenths of a degree (the temperature record).
  const std::vector<int>& temperatures() const { return temperatures_; }

  const std::optional<StandardCurve>& curve() const { return curve_; }
  CurveSource curveSource() const { return source_; }
  QString equationText() const;
  QString correlationText() const;
  // What the standard-curve picture shows (no value: the picture is blank).
  bool hasCurvePicture() const { return curve_.has_value(); }
  const std::vector<StandardPoint>& fittedPoints() const { return fittedPoints_; }
  double longestStandardOnset() const { return longestStandardOnset_; }
  double fileTmin() const { return fileTmin_; }
  // "存储" needs the run's own curve fitted with mean regression.
  bool canStoreCurve() const;
  CurveFileHead curveFileHead() const;
  const std::vector<StandardPointText>& curvePoints() const { return filePoints_; }

 private:
  void buildGrid();
  void findOnsets();
  void decideCurve();
  bool fitRunCurve();
  void compute();
  void clearCurve();

  const DataPaths& paths_;
  Prompter& prompter_;
  ProductItem item_ = ProductItem::Endotoxin;
  ProductItem analysedItem_ = ProductItem::Endotoxin;
  int threshold_ = 95;
  bool meanRegression_ = true;

  bool hasRun_ = false;
  ProductRunFile run_;
  ProductRunIdentity identity_;
  AnalysisGridRows grid_{};
  std::array<int, kGridRows> counts_{};
  std::array<std::vector<double>, kGridRows> readings_;
  int interval_ = 10;
  std::vector<int> temperatures_;

  std::optional<StandardCurve> curve_;
  CurveSource source_ = CurveSource::Run;
  std::vector<StandardPoint> fittedPoints_;
  std::vector<StandardPointText> filePoints_;
  double longestStandardOnset_ = 0;
  double fileTmin_ = -1;
};

}  // namespace tubalyx
