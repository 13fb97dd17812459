#pragma once
// Merging standard curves ("合成"): up to ten product curve files are loaded into a table, the
// chosen ones pool their standard levels (one point per level and curve, at the mean onset of
// its tubes), equal concentrations merge, and lg T = a + b lg C + c (lg C)^2 is fitted by least
// squares. The result is saved as a quadratic curve file marked merged ("*" on lines 7-9),
// which this function refuses to load again.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/AuditedFileChange.h"
#include "product/StandardCurve.h"
#include "product/StandardSeries.h"

namespace tubalyx {

class Prompter;

inline constexpr int kMergeRows = 10;
inline constexpr int kMergeLevels = 10;

inline const QString kTooManyCurvesMessage = QStringLiteral("提取标准曲线不能超过十条！");
inline const QString kCannotOpenMessage = QStringLiteral("文件不能正常打开！");
inline const QString kMergedRefusedMessage = QStringLiteral("合成曲线不能选择！");
inline const QString kTooFewChosenMessage = QStringLiteral("选择标准曲线少于2条，不能合成！，");
inline const QString kMergeSaveCancelledMessage = QStringLiteral("取消合成标准曲线存储！");
inline const QString kMergeNoFitMessage = QStringLiteral("合成曲线无法回归！");

struct MergeLevel {
  QString concentration;
  QStringList onsets;  // one per tube of the level
};

// One row of the curve table.
struct MergeCurveRow {
  QString file;      // the curve file it was loaded from
  QStringList head;  // lines 1-6: test date, operator, reagent lot, sensitivity, standard lot, water lot
  QString equation, correlation, threshold;
  QList<MergeLevel> levels;  // at most ten
};

// The standard levels of a curve file's lines: consecutive pairs with the same concentration
// text form one level; pairs end at an empty concentration line or line 128. *error names the
// first line that is not a number, or says that no level has a positive concentration and
// onset (such a file would count as a curve and add nothing).
MergeCurveRow MergeRowOfLines(const QStringList& lines, QString* error);
// "标准曲线文件 <name> 不能提取：<reason>": the file's name and the reason, never its content.
QString CurveRefusedMessage(const QString& path, const QString& reason);

// Pooled points -> equal concentrations merged (mean time), non-positive dropped.
std::vector<StandardPoint> MergeEqualConcentrations(std::vector<StandardPoint> points);
// The fitted parabola and the concentration range of the points. No value when the points
// do not determine a parabola (fewer than three distinct levels).
std::optional<StandardCurve> FitMergedCurve(const std::vector<StandardPoint>& points);

// The file of a merged curve: lines 1-6 of the first row, "*" x 3, a, b, c, r, Cmin, Cmax,
// threshold, "TTR_P".
QStringList MergedCurveLines(const MergeCurveRow& first, const StandardCurve& curve);

// The saved merged curve is recorded in the audit trail with the files it was merged from, in
// the same step as the file is written; replacing an existing file asks first and needs a reason.
class CurveMerge {
 public:
  CurveMerge(Prompter& prompter, FileAudit audit) : prompter_(prompter), audit_(std::move(audit)) {}

  // "提取标准曲线": asks for a file in `folder`, adds its row.
  bool loadCurve(const QString& folder);
  bool addCurveFile(const QString& path);
  // "选择": the check boxes of the rows in use become available.
  void choose();
  // "合成" with the ticked rows (0-based).
  void merge(const QList<int>& ticked);
  // "合成曲线存储": asks for the name in `folder` (".std" added).
  bool save(const QString& folder);

  const QList<MergeCurveRow>& rows() const { return rows_; }
  const std::optional<StandardCurve>& result() const { return result_; }
  QString equationText() const;
  QString correlationText() const;

  bool canLoad() const { return canLoad_; }
  bool canChoose() const { return canChoose_; }
  bool checksEnabled() const { return checksEnabled_; }
  bool canMerge() const { return canMerge_; }
  bool canSave() const { return canSave_; }

 private:
  void resetChoice();
  bool writeMerged(const QString& path);

  Prompter& prompter_;
  FileAudit audit_;
  QList<MergeCurveRow> rows_;
  std::optional<StandardCurve> result_;
  QStringList mergedFrom_;  // the files of the ticked rows of the last merge
  bool canLoad_ = true, canChoose_ = false, checksEnabled_ = false, canMerge_ = false, canSave_ = false;
};

}  // namespace tubalyx
