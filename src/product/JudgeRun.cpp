#include "product/JudgeRun.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "kinetics/NumberText.h"
#include "product/DilutionFactor.h"
#include "product/ProductAnalysis.h"
#include "product/ProductOnset.h"
#include "product/SampleCompliance.h"

namespace tubalyx {

namespace G = GridColumn;

namespace {

const QString kNegativeWord = QStringLiteral("阴性对照");

std::optional<double> Cell(const GridRow& row, int column) { return ParseDecimal(StrippedCell(row[size_t(column)])); }
bool NotReached(const GridRow& row) { return row[G::Onset].startsWith(QLatin1Char('>')); }
// The tube's onset fell in lost readings: a missing replicate.
bool InGap(const GridRow& row) { return row[G::Onset] == kOnsetInGapMark; }

// "（5、6 号管读数缺失，未计入）" for the tubes of `rows` in a gap; empty without any.
QString MissingNote(const std::vector<const GridRow*>& rows) {
  QStringList tubes;
  for (const GridRow* row : rows)
    if (InGap(*row)) tubes << row->at(G::TubeNo).trimmed();
  return tubes.isEmpty() ? QString() : "（" + tubes.join("、") + " 号管读数缺失，未计入）";
}

// Texts of limits and values: general notation, at most 4 significant digits.
QString Short(double value) { return QString::number(value, 'g', 4); }
QString Percent(double value) { return FormatGeneral(value) + " %"; }
// A shown value compared with its limit: the value is rounded as shown first.
double AsShown(double value, int decimals) { return ParseDecimal(FormatFixed(value, decimals)).value_or(value); }

CriterionVerdict Item(QString criterion, QString measured, QString limit, Verdict verdict, QString reason) {
  return {std::move(criterion), std::move(measured), std::move(limit), verdict, std::move(reason)};
}

// Valid standard tubes by concentration (ascending), with their onset cells. Tubes whose onset
// fell in lost readings are missing replicates: kept apart, so the level counts without them
// and the reasons can name them.
struct Level {
  double concentration = 0;
  std::vector<const GridRow*> tubes;
  std::vector<const GridRow*> missing;
};

std::vector<Level> StandardLevels(const AnalysisGridRows& grid, ProductItem item) {
  std::vector<Level> levels;
  const QString word = StandardWord(item);
  for (const GridRow& row : grid) {
    if (!row[G::Name].contains(word) || IsExcluded(row)) continue;
    const std::optional<double> c = ParseDecimal(row[G::Concentration].trimmed());
    if (!c || *c <= 0) continue;
    auto same = std::find_if(levels.begin(), levels.end(),
                             [&](const Level& l) { return std::fabs(l.concentration - *c) < 1e-6; });
    if (same == levels.end()) same = levels.insert(levels.end(), Level{*c, {}, {}});
    (InGap(row) ? same->missing : same->tubes).push_back(&row);
  }
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.concentration < b.concentration; });
  return levels;
}

// The levels with at least one measured tube: those the curve can stand on.
std::vector<Level> MeasuredLevels(const std::vector<Level>& levels) {
  std::vector<Level> measured;
  std::copy_if(levels.begin(), levels.end(), std::back_inserter(measured), [](const Level& l) { return !l.tubes.empty(); });
  return measured;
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

CriterionVerdict JudgeCurve(const RunFindings& run, const RunCriteria& criteria, const std::vector<Level>& all) {
  const QString limit = "|r| ≥ " + FormatFixed(criteria.minAbsR, 3) + "，≥ " + QString::number(criteria.minLevels) + " 个浓度";
  const std::vector<Level> levels = MeasuredLevels(all);
  const QString missing = MissingNote(all);
  const int n = int(levels.size());
  const QString count = QString::number(n) + " 个浓度";
  if (n < criteria.minLevels)
    return Item("标准曲线", count, limit, Verdict::Fail,
                QStringLiteral("有效标准品浓度只有 %1 个，至少需要 %2 个").arg(n).arg(criteria.minLevels) + missing);
  if (!run.curve)
    return Item("标准曲线", count, limit, Verdict::Undecided, QStringLiteral("标准品未能拟合出标准曲线"));
  if (run.source != CurveSource::Run)
    return Item("标准曲线", count, limit, Verdict::Undecided, QStringLiteral("曲线取自标准曲线文件，不是本次试验的标准品"));
  const double absR = AsShown(std::fabs(run.curve->r), 4);
  const QString measured = "r = " + CorrelationText(run.curve->r) + "，" + count;
  if (absR + 1e-12 < criteria.minAbsR)
    return Item("标准曲线", measured, limit, Verdict::Fail,
                "|r| = " + FormatFixed(absR, 4) + " 低于 " + FormatFixed(criteria.minAbsR, 3));
  return Item("标准曲线", measured, limit, Verdict::Pass,
              "|r| = " + FormatFixed(absR, 4) + "，浓度 " + LevelList(levels) + missing);
}

CriterionVerdict JudgeReplicates(const RunCriteria& criteria, const std::vector<Level>& levels) {
  const QString limit = QStringLiteral("每浓度 ≥ %1 管（验证试验建议 ≥ %2 管）")
                            .arg(criteria.minReplicates)
                            .arg(criteria.validationReplicates);
  if (levels.empty()) return Item("标准品平行管", "无", limit, Verdict::Fail, QStringLiteral("本次试验没有有效的标准品"));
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

// The mean onset of the lowest standard concentration (tubes that reached the threshold).
std::optional<double> LowestStandardOnset(const std::vector<Level>& levels) {
  if (levels.empty()) return std::nullopt;
  double sum = 0;
  int n = 0;
  for (const GridRow* row : levels.front().tubes) {
    const std::optional<double> t = Cell(*row, G::Onset);
    if (!t || NotReached(*row)) continue;
    sum += *t;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return sum / n;
}

CriterionVerdict JudgeNegativeControls(const AnalysisGridRows& grid, const std::vector<Level>& levels) {
  const std::optional<double> lowest = LowestStandardOnset(MeasuredLevels(levels));
  const QString limit = lowest ? "无达限或 > " + FormatFixed(*lowest, 1) + " s" : QStringLiteral("无达限或晚于最低浓度标准品");
  int tubes = 0;
  std::optional<double> earliest;
  QString earliestTube;
  std::vector<const GridRow*> missing;
  for (const GridRow& row : grid) {
    if (!row[G::Name].contains(kNegativeWord) || IsExcluded(row)) continue;
    if (InGap(row)) {
      missing.push_back(&row);
      continue;
    }
    ++tubes;
    if (NotReached(row)) continue;
    const std::optional<double> t = Cell(row, G::Onset);
    if (!t)
      return Item("阴性对照", "无数据", limit, Verdict::Undecided, row[G::TubeNo] + " 号管没有可用的读数");
    if (!earliest || *t < *earliest) {
      earliest = *t;
      earliestTube = row[G::TubeNo];
    }
  }
  const QString missingNote = MissingNote(missing);
  if (tubes == 0 && !missing.empty())
    return Item("阴性对照", "无数据", limit, Verdict::Undecided, QStringLiteral("阴性对照均无可用的读数") + missingNote);
  if (tubes == 0) return Item("阴性对照", "无", limit, Verdict::Fail, QStringLiteral("本次试验没有有效的阴性对照"));
  if (!earliest) return Item("阴性对照", "未达限", limit, Verdict::Pass, QStringLiteral("阴性对照均未达限") + missingNote);
  const QString measured = FormatGeneral(*earliest) + " s";
  if (!lowest)
    return Item("阴性对照", measured, limit, Verdict::Undecided,
                earliestTube + " 号管已达限，但没有可比较的最低浓度标准品达限时间");
  if (*earliest <= *lowest)
    return Item("阴性对照", measured, limit, Verdict::Fail,
                earliestTube + " 号管达限时间不长于最低浓度标准品（" + FormatFixed(*lowest, 1) + " s）");
  return Item("阴性对照", measured, limit, Verdict::Pass, QStringLiteral("达限时间长于最低浓度标准品") + missingNote);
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
bool IsSpiked(const GridRow& row) { return ParseDecimal(row[G::Concentration].trimmed()).value_or(0) > 0; }
QString SampleLabel(const GridRow& row) {
  return QStringList{row[G::Name].trimmed(), row[G::Lot].trimmed(), row[G::Dilution].trimmed()}.join(' ').simplified();
}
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
  for (const GridRow* leader : GroupLeaders(grid)) {
    const QString key = GroupKey(*leader);
    const auto members = std::count_if(grid.begin(), grid.end(), [&](const GridRow& r) {
      return GroupKey(r) == key && !IsExcluded(r) && Cell(r, G::Onset).has_value();
    });
    const std::optional<double> cv = Cell(*leader, G::Cv);
    if (members < 2 || !cv) continue;
    const double shown = AsShown(*cv, 2);
    if (shown > criteria.maxCvPercent + 1e-9) ++above;
    if (!worst || shown > *worst) {
      worst = shown;
      worstGroup = SampleLabel(*leader);
    }
  }
  if (!worst) return Item("平行管CV", "无", limit, Verdict::Undecided, QStringLiteral("没有可计算CV的平行管组"));
  const QString measured = "最大 " + Percent(*worst);
  if (above > 0)
    return Item("平行管CV", measured, limit, Verdict::Fail,
                QStringLiteral("%1 组超过限值，最大为 %2").arg(above).arg(worstGroup));
  return Item("平行管CV", measured, limit, Verdict::Pass, QStringLiteral("各平行管组CV均在限值内"));
}

std::optional<double> LeadingNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const std::optional<double> v = ParseDecimal(m.captured(1));
  return v && *v > 0 ? v : std::nullopt;
}

struct Sensitivity {
  std::optional<double> lambda;
  QString source;
};

Sensitivity LambdaOf(const RunFindings& run, const std::vector<Level>& levels) {
  if (const std::optional<double> given = LeadingNumber(run.sensitivityText)) return {given, "检测灵敏度"};
  if (run.curve && run.source != CurveSource::Run) return {run.curve->cmin, "曲线最低浓度"};
  if (!levels.empty()) return {levels.front().concentration, "最低标准品浓度"};
  return {};
}

CriterionVerdict JudgeDilution(const GridRow& sample, double limit, const Sensitivity& lambda) {
  const QString name = "最大有效稀释倍数 " + SampleLabel(sample);
  if (!lambda.lambda) return Item(name, sample[G::Dilution], "", Verdict::Undecided, QStringLiteral("没有灵敏度 λ"));
  const DilutionFactor dilution = DilutionOf(sample[G::Dilution]);
  if (!dilution.factor || *dilution.factor <= 0)
    return Item(name, sample[G::Dilution], "", Verdict::Undecided, QStringLiteral("稀释/浓度无法识别"));
  // A "×" dilution refers to the product itself (concentration 1); a concentration text
  // ("2mg/mL") is the concentration tested, so its own dilution is 1.
  const double q = *dilution.factor;
  const bool byFactor = dilution.unit.trimmed() == "EU/mL";
  const double concentration = byFactor ? 1.0 : 1.0 / q;
  const double tested = byFactor ? q : 1.0;
  const double mvd = limit * concentration / *lambda.lambda;
  const QString limitText = "MVD = " + Short(limit) + " × " + Short(concentration) + " / " + Short(*lambda.lambda) +
                            " = " + Short(mvd);
  const QString measured = Short(tested) + " 倍";
  if (tested > mvd * (1 + 1e-9))
    return Item(name, measured, limitText, Verdict::Fail, "试验稀释倍数超过最大有效稀释倍数（λ 取自" + lambda.source + "）");
  return Item(name, measured, limitText, Verdict::Pass, "未超过最大有效稀释倍数（λ 取自" + lambda.source + "）");
}

void JudgeDilutions(const RunFindings& run, const RunCriteria& criteria, const std::vector<Level>& levels,
                    std::vector<CriterionVerdict>& out) {
  const Sensitivity lambda = LambdaOf(run, levels);
  for (const GridRow* leader : GroupLeaders(*run.grid))
    if (IsSample(*leader) && !IsSpiked(*leader))
      if (const double limit = EndotoxinLimitOf(criteria, *leader); limit > 0)
        out.push_back(JudgeDilution(*leader, limit, lambda));
}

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
    case Verdict::Undecided: break;
  }
  return QStringLiteral("无法判断");
}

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
  verdicts.items.push_back(JudgeNegativeControls(*run.grid, levels));
  JudgeRecoveries(*run.grid, criteria, verdicts.items);
  verdicts.items.push_back(JudgeVariation(*run.grid, criteria));
  JudgeDilutions(run, criteria, levels, verdicts.items);
  JudgeCompliances(*run.grid, criteria.sampleLimits, verdicts.items);
  Conclude(verdicts);
  return verdicts;
}

RunVerdicts JudgeRun(const ProductAnalysis& analysis, const RunCriteria& criteria) {
  if (!analysis.hasRun()) return JudgeRun(RunFindings{}, criteria);
  RunFindings run;
  run.grid = &analysis.grid();
  run.item = analysis.item();
  run.curve = analysis.curve();
  run.source = analysis.curveSource();
  run.sensitivityText = analysis.head()[HeadField::Sensitivity];
  return JudgeRun(run, criteria);
}

}  // namespace tubalyx
