/*
 * Judges each sample group against the endotoxin limit given for its name and lot. A group is
 * represented by its leading row, the first row of its group key that is not excluded, taken only
 * when that row is an unspiked sample. The leader's result cell is read as a mark, a value and a
 * unit. The value is then compared with the limit in a matching unit to give a pass, fail or
 * undecided verdict. The same leaders also supply the name and lot list offered for limits.
 */
#include "product/SampleCompliance.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "kinetics/NumberText.h"
#include "product/ProductItem.h"

namespace tubalyx {

namespace G = GridColumn;

namespace {

bool IsUnspikedSample(const GridRow& row) {
  // A concentration that is empty or not a number counts as 0, so such a sample row is unspiked.
  return row[G::Name].contains(kSampleWord) && !(ParseDecimal(row[G::Concentration].trimmed()).value_or(0) > 0);
}

// The leading row of every unspiked sample group that is not excluded, in grid order.
std::vector<const GridRow*> SampleLeaders(const AnalysisGridRows& grid) {
  std::vector<const GridRow*> leaders;
  QStringList seen;
  for (const GridRow& row : grid) {
    const QString key = GroupKey(row);
    // Only the first non-excluded row of a key decides. If that row is not an unspiked sample, the
    // group has no leader even when later rows would qualify. Excluded rows do not mark the key as
    // seen.
    if (key.isEmpty() || IsExcluded(row) || seen.contains(key)) continue;
    seen << key;
    if (IsUnspikedSample(row)) leaders.push_back(&row);
  }
  return leaders;
}

QString SampleLabel(const GridRow& row) {
  // simplified() collapses the spaces left by empty parts, so a sample without a lot shows as
  // "name dilution".
  return QStringList{row[G::Name].trimmed(), row[G::Lot].trimmed(), row[G::Dilution].trimmed()}.join(' ').simplified();
}

// A result cell as the analysis writes it: "2.500 EU/mL ", "<0.050 EU/mg", ">50.000 EU/U".
struct ResultText {
  QChar mark;  // '<', '>' or none
  double value = 0;
  QString unit;
};

std::optional<ResultText> ReadResult(const QString& cell) {
  // Accepts an optional '<' or '>', a number without sign or exponent such as "2.500" or ".5", and
  // an optional unit with no spaces. A leading '-' gives no match.
  static const QRegularExpression shape(QStringLiteral("^\\s*([<>]?)\\s*([0-9]*\\.?[0-9]+)\\s*(\\S*)\\s*$"));
  const QRegularExpressionMatch m = shape.match(cell);
  if (!m.hasMatch()) return std::nullopt;
  const std::optional<double> value = ParseDecimal(m.captured(2));
  if (!value) return std::nullopt;
  // A result without a mark gets a null QChar, which matches neither test in JudgeCompliance.
  return ResultText{m.captured(1).isEmpty() ? QChar() : m.captured(1).at(0), *value, m.captured(3)};
}

// The result units of the analysis that a limit unit stands for.
bool SameUnit(const QString& resultUnit, LimitUnit unit) {
  switch (unit) {
    // Units are compared exactly and case-sensitively against the analysis's forms. A per-unit
    // limit, shown as "EU/unit", matches a result in "EU/U".
    case LimitUnit::PerMl: return resultUnit == QStringLiteral("EU/mL");
    case LimitUnit::PerMg: return resultUnit == QStringLiteral("EU/mg");
    case LimitUnit::PerUnit: return resultUnit == QStringLiteral("EU/U");
  }
  return false;
}

CriterionVerdict Item(const GridRow& sample, const QString& limitText, Verdict verdict, QString reason) {
  // The criterion is named after the sample's label, and the trimmed result cell is shown as the
  // value.
  return {"内毒素限值 " + SampleLabel(sample), sample[G::Result].trimmed(), limitText, verdict, std::move(reason)};
}

}  // namespace

std::vector<LimitedSample> SamplesForLimits(const AnalysisGridRows& grid) {
  std::vector<LimitedSample> samples;
  for (const GridRow* row : SampleLeaders(grid)) {
    const LimitedSample sample{row->at(G::Name).trimmed(), row->at(G::Lot).trimmed()};
    // Samples are keyed by name and lot alone, so several dilutions of one lot give a single
    // entry.
    const bool listed = std::any_of(samples.begin(), samples.end(), [&](const LimitedSample& s) {
      return s.name == sample.name && s.lot == sample.lot;
    });
    if (!listed) samples.push_back(sample);
  }
  return samples;
}

CriterionVerdict JudgeCompliance(const GridRow& sample, const SampleLimit& limit) {
  const double l = limit.value;
  const QString shownLimit = FormatGeneral(l) + " " + LimitUnitText(limit.unit);
  const QString limitText = "≤ " + shownLimit;
  const std::optional<ResultText> result = ReadResult(sample[G::Result]);
  if (!result) {
    const QString cell = sample[G::Result].trimmed();
    return Item(sample, limitText, Verdict::Undecided,
                cell.isEmpty() ? QStringLiteral("样品没有检测结果") : "样品没有可用的检测结果（" + cell + "）");
  }
  if (!SameUnit(result->unit, limit.unit))
    return Item(sample, limitText, Verdict::Undecided,
                "结果单位 " + result->unit + " 与限值单位 " + LimitUnitText(limit.unit) + " 不同");
  // The result's printed value (3 decimals) is what is compared, as the report shows it.
  const double v = result->value;
  // A relative tolerance of 1e-12 lets a result equal to the limit pass. With a limit of 0.25, a
  // result of 0.250 passes.
  const bool withinLimit = v <= l * (1 + 1e-12);
  // "<0.050 EU/mg" passes against a limit of 0.1 EU/mg. Against a limit of 0.01 it is undecided,
  // since the bound is above the limit.
  if (result->mark == QLatin1Char('<')) {
    if (withinLimit) return Item(sample, limitText, Verdict::Pass, QStringLiteral("结果低于检测下限，下限不超过限值"));
    return Item(sample, limitText, Verdict::Undecided,
                "检测下限 " + FormatGeneral(v) + " 高于限值 " + shownLimit + "，稀释倍数过大，无法判断");
  }
  if (result->mark == QLatin1Char('>')) {
    // ">50.000 EU/mL" fails against a limit of 20. Against a limit of 100 it is undecided, and a
    // greater dilution is asked for.
    if (v >= l * (1 - 1e-12))
      return Item(sample, limitText, Verdict::Fail, QStringLiteral("结果高于标准曲线上限，已达到或超过限值"));
    return Item(sample, limitText, Verdict::Undecided,
                "结果高于标准曲线上限（" + FormatGeneral(v) + "）但低于限值，需增大稀释倍数复检");
  }
  if (withinLimit) return Item(sample, limitText, Verdict::Pass, QStringLiteral("结果不超过限值"));
  return Item(sample, limitText, Verdict::Fail, QStringLiteral("结果超过限值"));
}

void JudgeCompliances(const AnalysisGridRows& grid, const SampleLimits& limits, std::vector<CriterionVerdict>& out) {
  for (const GridRow* row : SampleLeaders(grid))
    if (const std::optional<SampleLimit> limit = limits.find(row->at(G::Name), row->at(G::Lot)))
      out.push_back(JudgeCompliance(*row, *limit));
}

double EndotoxinLimitOf(const RunCriteria& criteria, const GridRow& sample) {
  const std::optional<SampleLimit> own = criteria.sampleLimits.find(sample[G::Name], sample[G::Lot]);
  // A sample's own limit takes precedence over the set's endotoxinLimit, where 0 means none.
  return own ? own->value : criteria.endotoxinLimit;
}

}  // namespace tubalyx
