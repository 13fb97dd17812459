#include "curves/CurveMerge.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "product/CurveAuditText.h"
#include "kinetics/NumberText.h"
#include "log/ErrorLogDiagnostics.h"
#include "log/TextLog.h"
#include "product/Regression.h"

namespace tubalyx {

namespace {

// Files are cut to this many lines before parsing, and the level loop never reads past it.
constexpr int kLinesRead = 128;

// Line numbers are 1-based, as in the curve file layout; a line past the end reads as empty text.
QString Line(const QStringList& lines, int number) { return number <= lines.size() ? lines[number - 1] : QString(); }

// Only the first failure is kept, because *error is written only while it is still empty; unlike
// NumberAt, the message quotes the text.
std::optional<double> Number(const QString& text, QString* error) {
  const std::optional<double> value = ParseDecimal(text.trimmed());
  if (!value && error && error->isEmpty()) *error = NotANumberMessage(text);
  return value;
}

// A line of a chosen file that should hold a number. The refusal names the line, never its
// text: a file that is not a curve file would put its raw bytes into the message.
std::optional<double> NumberAt(const QStringList& lines, int number, QString* error) {
  const std::optional<double> value = ParseDecimal(Line(lines, number).trimmed());
  if (!value && error && error->isEmpty()) *error = QStringLiteral("第%1行不是数字").arg(number);
  return value;
}

// The mean of a level's onsets; no value (and *error) when one is not a number.
std::optional<double> LevelTime(const MergeLevel& level, QString* error) {
  // Example: onsets "10" and "14" give 12. A level with no onsets gives 0, which LevelUsable then
  // rejects.
  double sum = 0;
  for (const QString& onset : level.onsets) {
    const std::optional<double> t = Number(onset, error);
    if (!t) return std::nullopt;
    sum += *t;
  }
  return level.onsets.isEmpty() ? 0.0 : sum / level.onsets.size();
}

// A level takes part in a merge when its concentration and mean onset are positive numbers.
bool LevelUsable(const MergeLevel& level) {
  // This check only decides whether a level counts, so its number errors are thrown away and never
  // reported.
  QString ignored;
  const std::optional<double> c = Number(level.concentration, &ignored);
  const std::optional<double> t = LevelTime(level, &ignored);
  return c && t && *c > 0 && *t > 0;
}

}  // namespace

MergeCurveRow MergeRowOfLines(const QStringList& lines, QString* error) {
  MergeCurveRow row;
  for (int i = 1; i <= 6; ++i) row.head << Line(lines, i);
  const bool quadratic = Line(lines, 17) == QStringLiteral("TTR_P");
  StandardCurve curve;
  curve.kind = quadratic ? CurveKind::Quadratic : CurveKind::Linear;
  // Every NumberAt call runs, but the error left behind names the lowest failing line of the ones
  // read here.
  const std::optional<double> a = NumberAt(lines, 10, error), b = NumberAt(lines, 11, error);
  // A linear curve has no c line, so c is 0.0 and passes the check below; r and the threshold sit
  // one line earlier than in a quadratic file.
  const std::optional<double> c = quadratic ? NumberAt(lines, 12, error) : 0.0;
  const std::optional<double> r = NumberAt(lines, quadratic ? 13 : 12, error);
  // The row returned here holds only the head lines; the caller learns of the failure through
  // *error.
  if (!a || !b || !c || !r) return row;
  curve.a = *a;
  curve.b = *b;
  curve.c = *c;
  row.equation = EquationText(curve);
  row.correlation = CorrelationText(*r);
  row.threshold = Line(lines, quadratic ? 16 : 15);
  for (int line = quadratic ? 19 : 18; line + 1 <= std::min<int>(lines.size(), kLinesRead); line += 2) {
    const QString concentration = Line(lines, line);
    if (concentration.isEmpty()) break;
    if (!NumberAt(lines, line, error) || !NumberAt(lines, line + 1, error)) return row;
    // Levels are grouped by equal concentration text, and only for adjacent pairs: "1" and "1.0"
    // become two levels, and so does a concentration that returns after another.
    if (row.levels.isEmpty() || row.levels.last().concentration != concentration) {
      // An eleventh distinct concentration ends the reading, and everything after it is ignored.
      if (row.levels.size() == kMergeLevels) break;
      row.levels.append({concentration, {}});
    }
    row.levels.last().onsets << Line(lines, line + 1);
  }
  // A file without a usable standard point would count as a curve of the merge and add nothing.
  if (error && error->isEmpty() && std::none_of(row.levels.begin(), row.levels.end(), LevelUsable))
    *error = QStringLiteral("没有可用的标准点（浓度和达限时间须为正数）");
  return row;
}

QString CurveRefusedMessage(const QString& path, const QString& reason) {
  return QStringLiteral("标准曲线文件 %1 不能提取：%2").arg(QDir::toNativeSeparators(path), reason);
}

// Points are grouped by exact double equality and kept in order of first appearance, each with its
// mean onset. Example: (1,100), (0.5,200), (1,120) give (1,110), (0.5,200). A point whose
// concentration is not positive, NaN included, starts no group.
std::vector<StandardPoint> MergeEqualConcentrations(std::vector<StandardPoint> points) {
  std::vector<StandardPoint> merged;
  std::vector<bool> taken(points.size(), false);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (taken[i] || !(points[i].concentration > 0)) continue;
    double sum = points[i].onset;
    int count = 1;
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      if (taken[j] || points[j].concentration != points[i].concentration) continue;
      sum += points[j].onset;
      ++count;
      taken[j] = true;
    }
    merged.push_back({points[i].concentration, sum / count});
  }
  return merged;
}

// The fit is made in log10 space, so the onsets must be positive too. cmin and cmax record the
// range of the points that were used.
std::optional<StandardCurve> FitMergedCurve(const std::vector<StandardPoint>& points) {
  std::vector<double> x, y;
  StandardCurve curve;
  curve.kind = CurveKind::Quadratic;
  curve.cmin = 1000;
  curve.cmax = 0;
  for (const StandardPoint& p : points) {
    // Points that come from MergeEqualConcentrations already have positive concentrations; only
    // the onset can still rule a point out here.
    if (!(p.onset > 0)) {
      AppendErrorLine(QStringLiteral("Curve merge: level %1 with onset %2 s left out (no logarithm)")
                          .arg(FormatGeneral(p.concentration), FormatGeneral(p.onset)));
      continue;
    }
    curve.cmin = std::min(curve.cmin, p.concentration);
    curve.cmax = std::max(curve.cmax, p.concentration);
    x.push_back(std::log10(p.concentration));
    y.push_back(std::log10(p.onset));
  }
  // FitParabola decides whether the points determine a parabola. No fit means no curve; the range
  // found above is then discarded.
  const std::optional<ParabolaFit> fit = FitParabola(x, y, ErrorLogDiagnostics());
  if (!fit) return std::nullopt;
  curve.a = fit->a;
  curve.b = fit->b;
  curve.c = fit->c;
  curve.r = fit->r;
  return curve;
}

// The written lines follow the quadratic layout MergeRowOfLines reads: 1-6 head, 7-9 "*", 10 a, 11
// b, 12 c, 13 r, 14 Cmin, 15 Cmax, 16 threshold, 17 "TTR_P". The file has no standard pairs.
QStringList MergedCurveLines(const MergeCurveRow& first, const StandardCurve& curve) {
  QStringList lines = first.head;
  while (lines.size() < 6) lines << QString();
  lines << "*" << "*" << "*";
  for (double v : {curve.a, curve.b, curve.c, curve.r, curve.cmin, curve.cmax}) lines << FormatGeneral(v);
  lines << first.threshold.trimmed() << "TTR_P";
  return lines;
}

// The row limit is checked before the dialog opens. A cancelled dialog returns an empty path,
// which is reported as a file that cannot be opened.
bool CurveMerge::loadCurve(const QString& folder) {
  if (rows_.size() >= kMergeRows) {
    prompter_.information(kTooManyCurvesMessage);
    return false;
  }
  const QString path = prompter_.openFile(QStringLiteral("提取标准曲线"), folder, QStringLiteral("标准曲线 (*.std)"));
  if (path.isEmpty()) {
    prompter_.error(kCannotOpenMessage);
    return false;
  }
  return addCurveFile(path);
}

bool CurveMerge::addCurveFile(const QString& path) {
  // When the table is full or the file is gone, this returns false without a message.
  if (rows_.size() >= kMergeRows || !QFileInfo::exists(path)) return false;
  bool read = false;
  QString unreadable;
  QStringList lines = NarrowText::readLines(path, &read, &unreadable, kSmallFileCap);
  if (!read) {
    prompter_.error(unreadable.isEmpty() ? UnreadableFileMessage(path, kCannotOpenMessage) : unreadable);
    return false;
  }
  if (lines.size() > kLinesRead) lines = lines.mid(0, kLinesRead);
  if (Line(lines, 9).contains(QLatin1Char('*'))) {
    prompter_.error(kMergedRefusedMessage);
    return false;
  }
  QString error;
  MergeCurveRow row = MergeRowOfLines(lines, &error);
  if (!error.isEmpty()) {
    prompter_.error(CurveRefusedMessage(path, error));
    return false;
  }
  row.file = path;
  rows_.append(row);
  // Choosing needs at least two rows, because merge refuses fewer than two ticked rows.
  if (rows_.size() > 1) canChoose_ = true;
  return true;
}

void CurveMerge::choose() {
  checksEnabled_ = true;
  canMerge_ = true;
  canLoad_ = false;
}

// canSave_ is cleared first, so a merge that fails leaves Save unavailable.
void CurveMerge::merge(const QList<int>& ticked) {
  canSave_ = false;
  if (ticked.size() < 2) {
    prompter_.information(kTooFewChosenMessage);
    return;
  }
  std::vector<StandardPoint> points;
  QString error;
  mergedFrom_.clear();
  for (int r : ticked) {
    // Indices outside the table are skipped silently, and they add no name to mergedFrom_.
    if (r < 0 || r >= rows_.size()) continue;
    mergedFrom_ << QFileInfo(rows_[r].file).fileName();
    for (const MergeLevel& level : rows_[r].levels) {
      // An empty concentration ends that row's levels.
      if (level.concentration.isEmpty()) break;
      const std::optional<double> c = Number(level.concentration, &error);
      const std::optional<double> t = LevelTime(level, &error);
      // One non-numeric level stops the whole merge, and no points are fitted.
      if (!c || !t) {
        prompter_.error(error);
        return;
      }
      // Each level of each curve adds one point at the mean onset of its tubes; levels from
      // different curves with equal concentrations are averaged in the next step.
      points.push_back({*c, *t});
    }
  }
  result_ = FitMergedCurve(MergeEqualConcentrations(std::move(points)));
  if (!result_) {
    AppendErrorLine(QStringLiteral("Curve merge: the chosen curves give no parabola"));
    prompter_.error(kMergeNoFitMessage);
    return;
  }
  canSave_ = true;
}

bool CurveMerge::save(const QString& folder) {
  const QString chosen =
      prompter_.saveFile(QStringLiteral("合成曲线存储"), folder + "/std合成曲线_P", QStringLiteral("标准曲线 (*.std)"));
  bool written = false;
  if (chosen.isEmpty()) {
    prompter_.information(kMergeSaveCancelledMessage);
  } else if (result_ && !rows_.isEmpty()) {
    written = writeMerged(chosen + ".std");
  }
  // The choice is reset whatever the outcome, so a new merge starts again from choose.
  resetChoice();
  return written;
}

// A file of that name is another curve: it is replaced only when the user says so and gives a
// reason, since the curves it decided would otherwise change without a word.
bool CurveMerge::writeMerged(const QString& path) {
  QString reason;
  const bool replacing = QFileInfo::exists(path);
  if (replacing) {
    // given stays empty when the user declines or gives no reason, and either one cancels the
    // save.
    std::optional<QString> given;
    if (prompter_.question(QStringLiteral("同名文件已存在，是否复盖？")))
      given = audit_.askReason(prompter_, QStringLiteral("复盖标准曲线文件 ") + QDir::toNativeSeparators(path));
    if (!given) {
      prompter_.information(kMergeSaveCancelledMessage);
      return false;
    }
    reason = *given;
  }
  // The audit's new value names the source files of the last merge, followed by the curve's
  // values.
  const QString newValues = QStringLiteral("合成自 %1：").arg(mergedFrom_.join(QStringLiteral(", "))) +
                            CurveValuesText(*result_);
  // When a file is replaced, its old text becomes the audit row's old value.
  const AuditEntry row = AuditRow(audit_.actor(reason), audit::kMergeCurves, kCurveFileAuditTable,
                                  CurveFileRecordKey(path), {}, replacing ? ExistingCurveFileText(path) : QString(),
                                  newValues);
  // The merged file and its audit row go together: the row is committed only once the file is written.
  QString error;
  try {
    if (CommitFileChangeWithAudit(audit_.db, {row}, {path}, [&] {
          return NarrowText::writeLines(path, MergedCurveLines(rows_.first(), *result_), &error);
        }))
      return true;
  } catch (const SqliteError& e) {
    // A failure to write the audit trail is reported as an unsaved curve.
    error = QStringLiteral("合成曲线未存储：审计追踪无法写入（%1）").arg(e.text());
  }
  prompter_.error(error);
  return false;
}

void CurveMerge::resetChoice() {
  canLoad_ = true;
  checksEnabled_ = false;
  canChoose_ = canMerge_ = canSave_ = false;
}

// Both texts stay empty until a merge has produced a curve.
QString CurveMerge::equationText() const { return result_ ? EquationText(*result_) : QString(); }
QString CurveMerge::correlationText() const { return result_ ? CorrelationText(result_->r) : QString(); }

}  // namespace tubalyx
