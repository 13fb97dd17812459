/*
 * Judges a product run's validity from its analysed grid without changing it. The standard tubes
 * are grouped once into concentration levels, and those levels feed the curve, standard-replicate,
 * negative-control and dilution judges. Sample replicates, recoveries, CV and compliance instead
 * walk the grid by replicate-group leaders. Each judge yields a CriterionVerdict holding measured
 * text, limit text, verdict and reason, and Conclude folds the list into the overall verdict.
 * Tubes whose onset fell in lost readings are left out of every count but named in the reasons,
 * and shown values are rounded as displayed before they are compared with limits.
 */
#include "product/JudgeRun.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "kinetics/NumberText.h"
#include "product/CurveInversion.h"
#include "product/DilutionFactor.h"
#include "product/ProductAnalysis.h"
#include "product/ProductOnset.h"
#include "product/StandardSeries.h"
#include "product/SampleCompliance.h"

namespace tubalyx {

namespace G = GridColumn;

namespace {

const QString kNegativeWord = QStringLiteral("阴性对照");

// Several judges use this as the test that a cell holds a usable number: an empty optional means
// the stripped text did not parse.
std::optional<double> Cell(const GridRow& row, int column) { return ParseDecimal(StrippedCell(row[size_t(column)])); }
// A leading '>' marks a tube that never reached the threshold during the run; such a cell is not
// treated as a gap.
bool NotReached(const GridRow& row) { return row[G::Onset].startsWith(QLatin1Char('>')); }
// The tube's onset fell in lost readings: a missing replicate.
bool InGap(const GridRow& row) { return row[G::Onset] == kOnsetInGapMark; }

// "（5、6 号管读数缺失，未计入）" for the tubes of `rows` in a gap; empty without any.
QString MissingNote(const std::vector<const GridRow*>& rows) {
  QStringList tubes;
  for (const GridRow* row : rows)
    if (InGap(*row)) tubes << row->at(G::TubeNo).trimmed();
  // The note is appended directly after a reason, so it carries its own full-width brackets; with
  // no gap tubes it adds nothing.
  return tubes.isEmpty() ? QString() : "（" + tubes.join("、") + " 号管读数缺失，未计入）";
}

// Texts of limits and values: general notation, at most 4 significant digits.
QString Short(double value) { return QString::number(value, 'g', 4); }
// Percentages use FormatGeneral rather than Short's four significant digits.
QString Percent(double value) { return FormatGeneral(value) + " %"; }
// A shown value compared with its limit: the value is rounded as shown first.
double AsShown(double value, int decimals) { return ParseDecimal(FormatFixed(value, decimals)).value_or(value); }

CriterionVerdict Item(QString criterion, QString measured, QString limit, Verdict verdict, QString reason) {
  return {std::move(criterion), std::move(measured), std::move(limit), verdict, std::move(reason)};
}

// Valid standard tubes by concentration (ascending), with their onset cells. Tubes whose onset
// fell in lost readings are missing replicates: kept apart, so the level counts without them
// and the reasons can name them. Tubes that never reached the threshold are replicates that
// did not react: counted, but the curve cannot stand on them.
struct Level {
  // Identifies the level; the first concentration seen within 1e-6 is kept.
  double concentration = 0;
  // Valid tubes not in a gap, including those with a ">" onset.
  std::vector<const GridRow*> tubes;
  // Gap tubes: kept out of every count here and used only for the notes.
  std::vector<const GridRow*> missing;
  // Filled independently of the gap split; MeasuredLevels compares its size with that of `tubes`.
  std::vector<const GridRow*> censored;  // of `tubes`, those with a ">" onset
};

// The Level pointers refer into `grid`, so the result is only usable while the grid lives
// unchanged.
std::vector<Level> StandardLevels(const AnalysisGridRows& grid, ProductItem item) {
  std::vector<Level> levels;
  const QString word = StandardWord(item);
  for (const GridRow& row : grid) {
    // Rows must carry the item's standard word in the name and must not be excluded.
    if (!row[G::Name].contains(word) || IsExcluded(row)) continue;
    const std::optional<double> c = ParseDecimal(row[G::Concentration].trimmed());
    // A blank, unparsable, zero or negative concentration makes no level.
    if (!c || *c <= 0) continue;
    // Concentrations closer than 1e-6 count as the same level, so "0.5" and "0.50" merge into one.
    auto same = std::find_if(levels.begin(), levels.end(),
                             [&](const Level& l) { return std::fabs(l.concentration - *c) < 1e-6; });
    // insert at end returns an iterator to the new level, so the push below works for new and
    // existing levels alike.
    if (same == levels.end()) same = levels.insert(levels.end(), Level{*c, {}, {}, {}});
    (InGap(row) ? same->missing : same->tubes).push_back(&row);
    if (NotReached(row)) same->censored.push_back(&row);
  }
  // Ascending order makes front() the lowest concentration, which LambdaOf takes as λ.
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.concentration < b.concentration; });
  return levels;
}

// The levels with at least one tube that reached the threshold: those the curve can stand on.
std::vector<Level> MeasuredLevels(const std::vector<Level>& levels) {
  std::vector<Level> measured;
  std::copy_if(levels.begin(), levels.end(), std::back_inserter(measured),
               [](const Level& l) { return l.tubes.size() > l.censored.size(); });
  return measured;
}

QString TubeList(const std::vector<const GridRow*>& rows) {
  QStringList tubes;
  for (const GridRow* row : rows) tubes << row->at(G::TubeNo).trimmed();
  return tubes.join("、");
}

// "浓度 0.03125 的 7、8 号管未达限" for every level with a tube that did not react.
QStringList CensoredLevels(const std::vector<Level>& levels) {
  QStringList texts;
  for (const Level& l : levels)
    if (!l.censored.empty()) texts << "浓度 " + Short(l.concentration) + " 的 " + TubeList(l.censored) + " 号管未达限";
  return texts;
}

QString MissingNote(const std::vector<Level>& levels) {
  std::vector<const GridRow*> missing;
  for (const Level& l : levels) missing.insert(missing.end(), l.missing.begin(), l.missing.end());
  return MissingNote(missing);
}

QString LevelList(const std::vector<Level>& levels) {
  QStringList texts;
  for (const Level& l : levels) texts << Short(l.concentration);
  return texts.join(", ");
}

// The tubes as the fit reads them (it keeps the valid standards and leaves ">" onsets out).
std::vector<StandardTube> StandardTubesOf(const AnalysisGridRows& grid) {
  std::vector<StandardTube> tubes;
  for (const GridRow& row : grid)
    if (!InGap(row)) tubes.push_back({row[G::Name], row[G::Concentration], row[G::Onset]});
  return tubes;
}

// The curve's correlation over every replicate tube, whatever the display merges: means of
// replicates can lie on a line while the tubes scatter widely.
std::optional<double> ReplicateCorrelation(const AnalysisGridRows& grid, ProductItem item, CurveKind kind) {
  DiagnosticList quiet;
  // Diagnostics go to a local list that is discarded, so this refit leaves nothing in the run's
  // log.
  const RunCurveFit fit = FitRunCurve(StandardTubesOf(grid), StandardWord(item), false, kind, quiet);
  // A missing curve or a non-finite r both make the curve verdict Undecided.
  if (!fit.curve || !std::isfinite(fit.curve->r)) return std::nullopt;
  return fit.curve->r;
}

// What |r| is for the curve's kind, said in the reason.
QString CorrelationMeaning(CurveKind kind) {
  return kind == CurveKind::Linear ? QStringLiteral("直线：各管对数浓度与对数达限时间的相关系数")
                                   : QStringLiteral("抛物线：各管对数浓度-对数达限时间点与拟合抛物线的相关系数");
}

// The checks run in a fixed order. Structural failures (any censored tube, too few measured
// levels) are gathered first and reported together. Then come the Undecided cases: no curve, a
// file curve, or no per-tube r. Only after those is |r| compared with the limit. Example:
// minLevels 3 with levels 0.05, 0.5 and 5, where one of the 0.05 tubes is ">": the curve fails
// even though all 3 levels still count.
CriterionVerdict JudgeCurve(const RunFindings& run, const RunCriteria& criteria, const std::vector<Level>& all) {
  const QString limit = "|r| ≥ " + FormatFixed(criteria.minAbsR, 3) + "（各管），≥ " + QString::number(criteria.minLevels) +
                        " 个浓度，标准品均达限";
  const std::vector<Level> levels = MeasuredLevels(all);
  const QString missing = MissingNote(all);
  const int n = int(levels.size());
  const QString count = QString::number(n) + " 个浓度";
  QStringList fails;
  // Any tube that did not react fails the curve, even when its level still has a reacting tube and
  // so remains in `levels`.
  if (const QStringList censored = CensoredLevels(all); !censored.isEmpty())
    fails << censored.join("，") + "，未反应的标准品不能作为曲线的点";
  if (n < criteria.minLevels)
    fails << QStringLiteral("有效标准品浓度只有 %1 个，至少需要 %2 个").arg(n).arg(criteria.minLevels) + missing;
  if (!fails.isEmpty()) return Item("标准曲线", count, limit, Verdict::Fail, fails.join("；"));
  if (!run.curve)
    return Item("标准曲线", count, limit, Verdict::Undecided, QStringLiteral("标准品未能拟合出标准曲线"));
  // A curve loaded from a file is not judged against this run's standards.
  if (run.source != CurveSource::Run)
    return Item("标准曲线", count, limit, Verdict::Undecided, QStringLiteral("曲线取自标准曲线文件，不是本次试验的标准品"));
  const std::optional<double> replicateR = ReplicateCorrelation(*run.grid, run.item, run.curve->kind);
  if (!replicateR)
    return Item("标准曲线", count, limit, Verdict::Undecided, QStringLiteral("各标准管未能拟合出相关系数"));
  QString measured = "r = " + CorrelationText(*replicateR) + "（各管）";
  // The r of the mean points is added only when its displayed text differs from the per-tube r.
  if (CorrelationText(*replicateR) != CorrelationText(run.curve->r))
    measured += "，均值 r = " + CorrelationText(run.curve->r);
  measured += "，" + count;
  // Example: r = -0.97996 shows as 0.9800; with the 1e-12 tolerance it passes a 0.980 limit, just
  // as the displayed value would.
  const double absR = AsShown(std::fabs(*replicateR), 4);
  const QString judged = CorrelationMeaning(run.curve->kind) + " |r| = " + FormatFixed(absR, 4);
  if (absR + 1e-12 < criteria.minAbsR)
    return Item("标准曲线", measured, limit, Verdict::Fail, judged + " 低于 " + FormatFixed(criteria.minAbsR, 3));
  return Item("标准曲线", measured, limit, Verdict::Pass, judged + "，浓度 " + LevelList(levels) + missing);
}

CriterionVerdict JudgeReplicates(const RunCriteria& criteria, const std::vector<Level>& levels) {
  const QString limit = QStringLiteral("每浓度 ≥ %1 管（验证试验建议 ≥ %2 管）")
                            .arg(criteria.minReplicates)
                            .arg(criteria.validationReplicates);
  if (levels.empty()) return Item("标准品平行管", "无", limit, Verdict::Fail, QStringLiteral("本次试验没有有效的标准品"));
  // The level with the fewest non-gap tubes decides the verdict; ">" tubes still count here.
  // Example: counts 3, 2, 3 with minReplicates 2 and validationReplicates 3 give a Pass whose
  // reason carries the validation advice.
  const auto fewest = std::min_element(levels.begin(), levels.end(),
                                       [](const Level& a, const Level& b) { return a.tubes.size() < b.tubes.size(); });
  const int n = int(fewest->tubes.size());
  const QString measured = QStringLiteral("最少 %1 管").arg(n);
  if (n < criteria.minReplicates)
    return Item("标准品平行管", measured, limit, Verdict::Fail,
                QStringLiteral("浓度 %1 只有 %2 管").arg(Short(fewest->concentration)).arg(n) + MissingNote(fewest->missing));
  if (n < criteria.validationReplicates)
    return Item("标准品平行管", measured, limit, Verdict::Pass,
                QStringLiteral("常规试验符合；验证试验建议每浓度 %1 管").arg(criteria.validationReplicates) +
                    MissingNote(levels));
  return Item("标准品平行管", measured, limit, Verdict::Pass,
              QStringLiteral("每个浓度至少 %1 管").arg(criteria.validationReplicates) + MissingNote(levels));
}

// λ of the maximum valid dilution and the negative control: the lowest concentration of the
// standard curve. The run's 检测灵敏度 is what the head says, shown beside λ, never instead.
struct Sensitivity {
  // Empty when no usable lowest concentration exists.
  std::optional<double> lambda;
  // Names where λ came from; it is set even when a file curve has no positive cmin.
  QString source;
  QString headText;  // the run's 检测灵敏度 as typed
};

QString LambdaText(const Sensitivity& s) {
  if (!s.lambda) return QString();
  QString text = "λ = " + s.source + " " + Short(*s.lambda);
  // The head's text is shown only when it is not blank.
  if (!s.headText.trimmed().isEmpty()) text += "；检测灵敏度 " + s.headText.trimmed();
  return text;
}

// For a file curve, λ is the curve's cmin, and only when cmin is positive. Otherwise λ is the
// lowest measured run level, whether or not a run curve was fitted.
Sensitivity LambdaOf(const RunFindings& run, const std::vector<Level>& levels) {
  Sensitivity s{std::nullopt, {}, run.sensitivityText};
  if (run.curve && run.source != CurveSource::Run) {
    if (run.curve->cmin > 0) s.lambda = run.curve->cmin;
    s.source = QStringLiteral("曲线文件最低浓度");
    return s;
  }
  const std::vector<Level> measured = MeasuredLevels(levels);
  if (measured.empty()) return s;
  s.lambda = measured.front().concentration;
  s.source = QStringLiteral("标准曲线最低浓度");
  return s;
}

// A negative control tube that reacted is still clean when its result lies below λ, that is
// when it reached the threshold later than a tube holding λ would on the run's curve.
bool BelowLambda(const StandardCurve& curve, double lambda, double onset) {
  DiagnosticList quiet;
  if (const Inversion back = InvertForAnalysis(curve, onset, quiet); back.concentration)
    return *back.concentration < lambda;
  return onset > std::pow(10.0, curve.lgTime(lambda));
}

CriterionVerdict JudgeNegativeControls(const RunFindings& run, const RunCriteria& criteria,
                                       const std::vector<Level>& levels) {
  const Sensitivity lambda = LambdaOf(run, levels);
  const QString limit = QStringLiteral("≥ %1 管；无达限，或结果 < λ").arg(criteria.minReplicates) +
                        (lambda.lambda ? "（" + LambdaText(lambda) + "）" : QString());
  std::vector<const GridRow*> missing, reacted;
  int tubes = 0;
  for (const GridRow& row : *run.grid) {
    if (!row[G::Name].contains(kNegativeWord) || IsExcluded(row)) continue;
    // Gap tubes are set aside for the note and not counted as controls.
    if (InGap(row)) {
      missing.push_back(&row);
      continue;
    }
    // One non-gap tube without a usable onset makes the whole criterion Undecided at once, ahead
    // of every count check.
    if (!Cell(row, G::Onset))
      return Item("阴性对照", "无数据", limit, Verdict::Undecided, row[G::TubeNo] + " 号管没有可用的读数");
    ++tubes;
    // Tubes without a ">" onset reached the threshold and need the curve test below.
    if (!NotReached(row)) reacted.push_back(&row);
  }
  const QString missingNote = MissingNote(missing);
  // When every control fell in lost readings the result is Undecided; when there are no controls
  // at all (next line) it is a Fail.
  if (tubes == 0 && !missing.empty())
    return Item("阴性对照", "无数据", limit, Verdict::Undecided, QStringLiteral("阴性对照均无可用的读数") + missingNote);
  if (tubes == 0) return Item("阴性对照", "无", limit, Verdict::Fail, QStringLiteral("本次试验没有有效的阴性对照"));
  const QString count = QString::number(tubes) + " 管";
  if (tubes < criteria.minReplicates)
    return Item("阴性对照", count, limit, Verdict::Fail,
                QStringLiteral("阴性对照只有 %1 管，至少需要 %2 管").arg(tubes).arg(criteria.minReplicates) + missingNote);
  if (reacted.empty())
    return Item("阴性对照", count + "，均未达限", limit, Verdict::Pass, QStringLiteral("阴性对照均未达限") + missingNote);
  // Reacting controls cannot be cleared without both a curve and λ.
  if (!run.curve || !lambda.lambda)
    return Item("阴性对照", count, limit, Verdict::Undecided,
                TubeList(reacted) + " 号管已达限，没有标准曲线判断其结果是否低于 λ");
  std::vector<const GridRow*> above;
  for (const GridRow* row : reacted)
    if (!BelowLambda(*run.curve, *lambda.lambda, *Cell(*row, G::Onset))) above.push_back(row);
  // λ's onset time on the curve is shown in the fail reason for comparison.
  const QString lambdaTime = FormatFixed(std::pow(10.0, run.curve->lgTime(*lambda.lambda)), 1) + " s";
  if (!above.empty())
    return Item("阴性对照", count + "，" + TubeList(reacted) + " 号管达限", limit, Verdict::Fail,
                TubeList(above) + " 号管达限，结果不低于 λ " + Short(*lambda.lambda) + "（λ 在曲线上的达限时间 " +
                    lambdaTime + "）");
  return Item("阴性对照", count + "，" + TubeList(reacted) + " 号管达限", limit, Verdict::Pass,
              TubeList(reacted) + " 号管达限，但结果低于 λ " + Short(*lambda.lambda) + missingNote);
}

// Leaders of the valid replicate groups, in grid order.
std::vector<const GridRow*> GroupLeaders(const AnalysisGridRows& grid) {
  std::vector<const GridRow*> leaders;
  std::vector<QString> seen;
  for (const GridRow& row : grid) {
    const QString key = GroupKey(row);
    if (key.isEmpty() || IsExcluded(row) || std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    leaders.push_back(&row);
  }
  return leaders;
}

bool IsSample(const GridRow& row) { return row[G::Name].contains(kSampleWord); }
// A positive concentration cell marks a spiked group; a blank or unparsable cell counts as
// unspiked.
bool IsSpiked(const GridRow& row) { return ParseDecimal(row[G::Concentration].trimmed()).value_or(0) > 0; }
QString SampleLabel(const GridRow& row) {
  // simplified() collapses the gaps left by blank parts. Example: name "样品A", an empty lot and
  // "10×" give "样品A 10×".
  return QStringList{row[G::Name].trimmed(), row[G::Lot].trimmed(), row[G::Dilution].trimmed()}.join(' ').simplified();
}
// The name, lot and dilution are compared but the spike concentration is not, so a spiked group
// matches its plain partner.
bool SameSample(const GridRow& a, const GridRow& b) {
  return a[G::Name].trimmed() == b[G::Name].trimmed() && a[G::Lot].trimmed() == b[G::Lot].trimmed() &&
         a[G::Dilution].trimmed() == b[G::Dilution].trimmed();
}

// The tubes of the two groups whose onsets fell in lost readings, as a note for the reason.
QString GroupsMissingNote(const AnalysisGridRows& grid, const GridRow& plain, const GridRow* spiked) {
  std::vector<const GridRow*> rows;
  for (const GridRow& row : grid)
    if (!IsExcluded(row) && (GroupKey(row) == GroupKey(plain) || (spiked && GroupKey(row) == GroupKey(*spiked))))
      rows.push_back(&row);
  return MissingNote(rows);
}

// The recovery is read from the spiked leader's Recovery cell, already computed in the grid. No
// spiked partner is a Fail; a missing value is Undecided. Example: a shown 49.99 against a low
// limit of 50 fails as "low", with 1e-9 tolerance on both limits.
CriterionVerdict JudgeRecovery(const AnalysisGridRows& grid, const GridRow& plain, const GridRow* spiked,
                               const RunCriteria& criteria) {
  const QString name = "回收率 " + SampleLabel(plain);
  const QString limit = FormatGeneral(criteria.recoveryLow) + "–" + FormatGeneral(criteria.recoveryHigh) + " %";
  if (!spiked) return Item(name, "无", limit, Verdict::Fail, QStringLiteral("样品没有加标管（阳性产品对照）"));
  const std::optional<double> recovery = Cell(*spiked, G::Recovery);
  if (!recovery)
    return Item(name, "无", limit, Verdict::Undecided,
                QStringLiteral("回收率无法计算（无曲线或无达限时间）") + GroupsMissingNote(grid, plain, spiked));
  const double shown = AsShown(*recovery, 2);
  const QString measured = Percent(shown);
  if (shown < criteria.recoveryLow - 1e-9)
    return Item(name, measured, limit, Verdict::Fail, "回收率低于 " + Percent(criteria.recoveryLow) + "，样品可能抑制反应");
  if (shown > criteria.recoveryHigh + 1e-9)
    return Item(name, measured, limit, Verdict::Fail, "回收率高于 " + Percent(criteria.recoveryHigh) + "，样品可能增强反应");
  return Item(name, measured, limit, Verdict::Pass, QStringLiteral("回收率在范围内"));
}

void JudgeRecoveries(const AnalysisGridRows& grid, const RunCriteria& criteria, std::vector<CriterionVerdict>& out) {
  const std::vector<const GridRow*> leaders = GroupLeaders(grid);
  for (const GridRow* plain : leaders) {
    // Only plain sample groups lead a verdict. A spiked group is judged through its plain partner,
    // so a spiked group with no partner yields no recovery verdict.
    if (!IsSample(*plain) || IsSpiked(*plain)) continue;
    const GridRow* spiked = nullptr;
    for (const GridRow* other : leaders)
      if (IsSpiked(*other) && SameSample(*plain, *other)) spiked = other;
    out.push_back(JudgeRecovery(grid, *plain, spiked, criteria));
  }
}

CriterionVerdict JudgeVariation(const AnalysisGridRows& grid, const RunCriteria& criteria) {
  const QString limit = "≤ " + Percent(criteria.maxCvPercent) + "（实验室标准）";
  std::optional<double> worst;
  QString worstGroup;
  int above = 0;
  int unpaired = 0;
  for (const GridRow* leader : GroupLeaders(grid)) {
    const QString key = GroupKey(*leader);
    // Members are the non-excluded rows of the group whose onset cell holds a usable number.
    const auto members = std::count_if(grid.begin(), grid.end(), [&](const GridRow& r) {
      return GroupKey(r) == key && !IsExcluded(r) && Cell(r, G::Onset).has_value();
    });
    const std::optional<double> cv = Cell(*leader, G::Cv);
    // Groups under 2 usable tubes are counted and skipped, even if their leader's CV cell holds a
    // value.
    unpaired += members < 2;
    if (members < 2 || !cv) continue;
    // Example: with maxCvPercent 10, a shown 10.004 rounds to 10.00 and stays within the limit.
    // Only the largest group is named in a failing reason.
    const double shown = AsShown(*cv, 2);
    if (shown > criteria.maxCvPercent + 1e-9) ++above;
    if (!worst || shown > *worst) {
      worst = shown;
      worstGroup = SampleLabel(*leader);
    }
  }
  // Groups of one tube have no CV; they are named by the replicate criteria, and counted here.
  const QString unpairedNote = unpaired ? QStringLiteral("；%1 组不足 2 管，未计 CV").arg(unpaired) : QString();
  if (!worst)
    return Item("平行管CV", "无", limit, Verdict::Undecided, QStringLiteral("没有可计算CV的平行管组") + unpairedNote);
  const QString measured = "最大 " + Percent(*worst);
  if (above > 0)
    return Item("平行管CV", measured, limit, Verdict::Fail,
                QStringLiteral("%1 组超过限值，最大为 %2").arg(above).arg(worstGroup) + unpairedNote);
  return Item("平行管CV", measured, limit, Verdict::Pass, QStringLiteral("各平行管组CV均在限值内") + unpairedNote);
}

// The number a dilution text is read from ("10" of "10×", "2" of "2mg/mL"); no value when the
// text is empty or that part is not a positive number, so the dilution tested is unknown.
std::optional<double> DilutionNumber(const QString& text) {
  QString number = text.trimmed();
  for (const char* unit : {"×", "mg/mL", "g/mL", "U/mL"})
    if (const qsizetype at = number.indexOf(QString::fromUtf8(unit)); at >= 0) {
      number = number.left(at).trimmed();
      break;
    }
  const std::optional<double> v = ParseDecimal(number);
  return v && *v > 0 && std::isfinite(*v) ? v : std::nullopt;
}

CriterionVerdict JudgeDilution(const GridRow& sample, double limit, const Sensitivity& lambda) {
  const QString name = "最大有效稀释倍数 " + SampleLabel(sample);
  const QString dilutionText = sample[G::Dilution].trimmed();
  // Without λ no MVD can be formed.
  if (!lambda.lambda)
    return Item(name, dilutionText, "", Verdict::Undecided, QStringLiteral("没有可用的标准曲线最低浓度 λ"));
  if (dilutionText.isEmpty())
    return Item(name, "", "", Verdict::Undecided, QStringLiteral("稀释/浓度为空，试验的稀释倍数未知"));
  const DilutionFactor dilution = DilutionOf(dilutionText);
  // Both this module's reading and DilutionOf must accept the text; if either fails, the tested
  // dilution counts as unknown.
  if (!DilutionNumber(dilutionText) || !dilution.factor || *dilution.factor <= 0)
    return Item(name, dilutionText, "", Verdict::Undecided, "稀释/浓度 “" + dilutionText + "” 无法识别，试验的稀释倍数未知");
  // A "×" dilution refers to the product itself (concentration 1); a concentration text
  // ("2mg/mL") is the concentration tested, so its own dilution is 1.
  const double q = *dilution.factor;
  // When DilutionOf reports the unit "EU/mL", q is the tested dilution and the concentration is 1.
  // Otherwise the concentration is 1/q and the tested dilution is 1.
  const bool byFactor = dilution.unit.trimmed() == "EU/mL";
  const double concentration = byFactor ? 1.0 : 1.0 / q;
  const double tested = byFactor ? q : 1.0;
  // Example: limit 0.5, λ 0.005 and q = 10 by factor give MVD = 0.5 × 1 / 0.005 = 100, so 10
  // passes. Taking q = 2 the other way gives a concentration of 0.5, MVD 50, and 1 tested.
  const double mvd = limit * concentration / *lambda.lambda;
  const QString limitText = "MVD = " + Short(limit) + " × " + Short(concentration) + " / " + Short(*lambda.lambda) +
                            " = " + Short(mvd) + "（" + LambdaText(lambda) + "）";
  const QString measured = Short(tested) + " 倍";
  // The relative 1e-9 tolerance keeps a tested dilution equal to the MVD from failing by rounding.
  if (tested > mvd * (1 + 1e-9))
    return Item(name, measured, limitText, Verdict::Fail, "试验稀释倍数超过最大有效稀释倍数（λ 取自" + lambda.source + "）");
  return Item(name, measured, limitText, Verdict::Pass, "未超过最大有效稀释倍数（λ 取自" + lambda.source + "）");
}

void JudgeDilutions(const RunFindings& run, const RunCriteria& criteria, const std::vector<Level>& levels,
                    std::vector<CriterionVerdict>& out) {
  // λ is worked out once and shared by every sample. Groups whose limit is zero or negative get no
  // dilution verdict.
  const Sensitivity lambda = LambdaOf(run, levels);
  for (const GridRow* leader : GroupLeaders(*run.grid))
    if (IsSample(*leader) && !IsSpiked(*leader))
      if (const double limit = EndotoxinLimitOf(criteria, *leader); limit > 0)
        out.push_back(JudgeDilution(*leader, limit, lambda));
}

// Every sample and spiked-sample group needs its replicates: a group of one tube gives no
// CV and a result that rests on a single reading.
CriterionVerdict JudgeSampleReplicates(const AnalysisGridRows& grid, const RunCriteria& criteria,
                                       const std::vector<const GridRow*>& samples) {
  const QString limit = QStringLiteral("每组 ≥ %1 管").arg(criteria.minReplicates);
  QStringList short_;
  int fewest = -1;
  for (const GridRow* leader : samples) {
    const QString key = GroupKey(*leader);
    std::vector<const GridRow*> members;
    for (const GridRow& r : grid)
      if (GroupKey(r) == key && !IsExcluded(r)) members.push_back(&r);
    // A usable tube is one outside a gap whose onset cell holds a number; ">" onsets count as long
    // as they parse.
    const auto usable = int(std::count_if(members.begin(), members.end(),
                                          [](const GridRow* r) { return !InGap(*r) && Cell(*r, G::Onset); }));
    // The minimum covers every group, including those that pass.
    fewest = fewest < 0 ? usable : std::min(fewest, usable);
    if (usable >= criteria.minReplicates) continue;
    // Spiked groups also show their spike concentration, since SampleLabel alone matches the plain
    // partner's label.
    const QString label = SampleLabel(*leader) + (IsSpiked(*leader) ? " 加标 " + leader->at(G::Concentration).trimmed() : "");
    short_ << QStringLiteral("%1 只有 %2 管").arg(label).arg(usable) + MissingNote(members);
  }
  const QString measured = QStringLiteral("最少 %1 管").arg(fewest);
  if (!short_.isEmpty()) return Item("样品平行管", measured, limit, Verdict::Fail, short_.join("；"));
  return Item("样品平行管", measured, limit, Verdict::Pass, QStringLiteral("各样品及加标组均有足够的平行管"));
}

void JudgeSamplesReplicated(const AnalysisGridRows& grid, const RunCriteria& criteria, std::vector<CriterionVerdict>& out) {
  std::vector<const GridRow*> samples;
  for (const GridRow* leader : GroupLeaders(grid))
    if (IsSample(*leader)) samples.push_back(leader);
  // A run without sample groups gets no item here rather than a Fail.
  if (!samples.empty()) out.push_back(JudgeSampleReplicates(grid, criteria, samples));
}

// Any Fail decides the run, then any Undecided, then Pass; an empty list is Undecided. Example: 1
// fail and 2 undecided give Fail with "1 项不符合".
void Conclude(RunVerdicts& verdicts) {
  int fails = 0, undecided = 0;
  for (const CriterionVerdict& v : verdicts.items) {
    fails += v.verdict == Verdict::Fail;
    undecided += v.verdict == Verdict::Undecided;
  }
  if (verdicts.items.empty()) {
    verdicts.overall = Verdict::Undecided;
    verdicts.overallReason = QStringLiteral("没有可判断的试验");
  } else if (fails > 0) {
    verdicts.overall = Verdict::Fail;
    verdicts.overallReason = QStringLiteral("%1 项不符合").arg(fails);
  } else if (undecided > 0) {
    verdicts.overall = Verdict::Undecided;
    verdicts.overallReason = QStringLiteral("%1 项无法判断").arg(undecided);
  } else {
    verdicts.overall = Verdict::Pass;
    verdicts.overallReason = QStringLiteral("各项均符合");
  }
}

}  // namespace

QString VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return QStringLiteral("符合");
    case Verdict::Fail: return QStringLiteral("不符合");
    // Undecided, and any value outside the listed cases, reach the final return.
    case Verdict::Undecided: break;
  }
  return QStringLiteral("无法判断");
}

// The items always appear in this order: curve, standard replicates, negative controls, sample
// replicates, recoveries, CV, dilutions and compliance. The levels are built once and shared. A
// missing grid leaves the list empty, which gives an overall Undecided.
RunVerdicts JudgeRun(const RunFindings& run, const RunCriteria& criteria) {
  RunVerdicts verdicts;
  verdicts.criteriaName = criteria.name;
  if (!run.grid) {
    Conclude(verdicts);
    return verdicts;
  }
  const std::vector<Level> levels = StandardLevels(*run.grid, run.item);
  verdicts.items.push_back(JudgeCurve(run, criteria, levels));
  verdicts.items.push_back(JudgeReplicates(criteria, levels));
  verdicts.items.push_back(JudgeNegativeControls(run, criteria, levels));
  JudgeSamplesReplicated(*run.grid, criteria, verdicts.items);
  JudgeRecoveries(*run.grid, criteria, verdicts.items);
  verdicts.items.push_back(JudgeVariation(*run.grid, criteria));
  JudgeDilutions(run, criteria, levels, verdicts.items);
  JudgeCompliances(*run.grid, criteria.sampleLimits, verdicts.items);
  Conclude(verdicts);
  return verdicts;
}

RunVerdicts JudgeRun(const ProductAnalysis& analysis, const RunCriteria& criteria) {
  // A run that has not been performed is judged from default findings, whose null grid yields
  // Undecided.
  if (!analysis.hasRun()) return JudgeRun(RunFindings{}, criteria);
  RunFindings run;
  // The pointer refers into `analysis`, so these findings must not outlive it.
  run.grid = &analysis.grid();
  run.item = analysis.analysedItem();
  run.curve = analysis.curve();
  run.source = analysis.curveSource();
  run.sensitivityText = analysis.head()[HeadField::Sensitivity];
  return JudgeRun(run, criteria);
}

}  // namespace tubalyx
