/*
 * Fills the analysis grid's derived columns from the tubes' onset times. ComputeGrid runs fixed
 * steps in order: group means, measured values off the curve, concentrations referred to the
 * undiluted sample, coefficients of variation, recoveries, range marks, reported results and the
 * retest mark. Rows sharing name, lot, dilution and concentration form a group led by its first
 * non-excluded row; later rows get kMemberMark in the mean-time column, which later steps use to
 * skip them until MarkRanges clears it. Each step reads cells written by earlier ones, so the
 * steps cannot be reordered freely.
 */
#include "product/GridComputation.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "kinetics/NumberText.h"
#include "log/ErrorLogDiagnostics.h"
#include "log/TextLog.h"
#include "product/CurveInversion.h"
#include "product/DilutionFactor.h"
#include "product/ProductOnset.h"

namespace tubalyx {

namespace G = GridColumn;

namespace {

bool Named(const GridRow& row) { return !row[G::Name].trimmed().isEmpty(); }
bool IsMember(const GridRow& row) { return row[G::MeanTime].contains(QLatin1Char('*')); }
// Because ComputeMeanTimes marks a leader's later group rows as members as it goes, only the first
// non-excluded row of each group remains a candidate.
bool IsLeaderCandidate(const GridRow& row) { return !GroupKey(row).isEmpty() && !IsExcluded(row) && !IsMember(row); }

// Strips '<', '>' and spaces first, so cells already marked by MarkRanges still read as numbers.
std::optional<double> CellNumber(const QString& cell) { return ParseDecimal(StrippedCell(cell)); }

void LogCell(int row, const QString& column, const QString& why) {
  AppendErrorLine(QStringLiteral("ProductAnalysis: tube row %1, %2 left empty: %3").arg(QString::number(row + 1), column, why));
}

QString Fixed3(double value) { return FormatFixed(value, 3); }

// Like GroupKey without the spike concentration, so a sample's spiked and unspiked tubes match.
QString Key3(const GridRow& row) {
  return row[G::Name].trimmed() + row[G::Lot].trimmed() + row[G::Dilution].trimmed();
}

bool UsesGlucanUnits(const GridComputation& how) { return how.item == ProductItem::Glucan; }

// Measured value (column 9): the mean onset read off the curve.
void ComputeMeasured(AnalysisGridRows& grid, const StandardCurve& curve) {
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& row = grid[size_t(p)];
    if (!Named(row) || IsExcluded(row) || IsMember(row)) continue;
    const std::optional<double> t = CellNumber(row[G::MeanTime]);
    // A missing or non-positive mean leaves the measured cell empty, which ComputeReference then
    // skips.
    if (!t || *t <= 0) {
      LogCell(p, "measured value", QStringLiteral("no mean onset time"));
      continue;
    }
    row[G::Measured] = InvertForAnalysis(curve, *t, ErrorLogDiagnostics()).text;
  }
}

// Concentration referred to the undiluted sample (column 10).
void ComputeReference(AnalysisGridRows& grid, const GridComputation& how) {
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& row = grid[size_t(p)];
    if (!Named(row) || IsExcluded(row) || IsMember(row)) continue;
    // With the run's own curve, only sample rows without a spike concentration get a reference
    // value.
    if (how.source == CurveSource::Run &&
        (!row[G::Name].contains(kSampleWord) || !row[G::Concentration].trimmed().isEmpty()))
      continue;
    QString v = row[G::Measured];
    if (v.startsWith(QLatin1Char('<')) || v.startsWith(QLatin1Char('>'))) v.remove(0, 1);
    // "超范围" has no number to scale; "****" fails to parse and is logged below.
    if (v.isEmpty() || v == kOutOfRangeMark) continue;
    const std::optional<double> measured = ParseDecimal(v);
    const DilutionFactor dilution = DilutionOf(row[G::Dilution]);
    if (!measured || !dilution.factor) {
      LogCell(p, "reference concentration", !measured ? NotANumberMessage(v) : QStringLiteral("dilution of 0"));
      continue;
    }
    // A negative measured value counts as 0. Measured 0.25 with "10×" gives "2.500" in EU/mL; for
    // glucan the value is multiplied by 1000 into pg/mL, so 0.25 with factor 1 gives "250.000
    // pg/mL".
    const double value = std::max(0.0, *measured) * *dilution.factor;
    row[G::Reference] = UsesGlucanUnits(how) ? Fixed3(value * 1000) + " pg/mL" : Fixed3(value) + " " + dilution.unit;
  }
}

// Coefficient of variation of each replicate group's onsets around its shown mean.
void ComputeVariation(AnalysisGridRows& grid) {
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& leader = grid[size_t(p)];
    if (!IsLeaderCandidate(leader)) continue;
    const std::optional<double> m = CellNumber(leader[G::MeanTime]);
    if (!m) continue;
    const QString key = GroupKey(leader);
    double sumSquares = 0;
    int n = 0;
    for (int s = p; s < kGridRows; ++s) {
      if (GroupKey(grid[size_t(s)]) != key) continue;
      const std::optional<double> t = CellNumber(grid[size_t(s)][G::Onset]);
      if (!t) continue;
      sumSquares += (*t - *m) * (*t - *m);
      ++n;
    }
    // Sample standard deviation of the group's onsets around the leader's rounded mean: onsets 400
    // and 420 with mean 410 give sd 14.14 and CV "3.45"; a single tube gives "0.00".
    const double sd = n >= 2 ? std::sqrt(sumSquares / (n - 1)) : 0.0;
    leader[G::Cv] = *m > 0 ? FormatFixed(sd * 100 / *m, 2) : QStringLiteral("0");
  }
}

// A control that gave no concentration ("****", "超范围", no onset) has no recovery: a made-up
// measured value would print as a recovery of minus two hundred percent.
void PositiveControlRecovery(GridRow& row, int p) {
  const std::optional<double> measured = CellNumber(row[G::Measured]);
  const std::optional<double> spike = ParseDecimal(row[G::Concentration].trimmed());
  if (!measured || !spike) {
    LogCell(p, "recovery", NotANumberMessage(!measured ? row[G::Measured] : row[G::Concentration]));
    return;
  }
  // Measured 0.45 against a spike of 0.5 gives "90.00"; a spike of 0 is written as "0.00" instead
  // of dividing.
  row[G::Recovery] = *spike == 0 ? QStringLiteral("0.00") : FormatFixed(*measured * 100 / *spike, 2);
}

struct SpikeValues {
  // A measured value of -1 means no numeric measured value; callers skip negative values.
  double spike = 0, measured = -1;
};
std::optional<SpikeValues> SpikeOf(const GridRow& row, int p) {
  const QString text = row[G::Concentration].trimmed();
  const std::optional<double> spike = text.isEmpty() ? 0.0 : ParseDecimal(text);
  if (!spike) {
    LogCell(p, "recovery", NotANumberMessage(text));
    return std::nullopt;
  }
  return SpikeValues{*spike, CellNumber(row[G::Measured]).value_or(-1)};
}

void SampleRecovery(AnalysisGridRows& grid, int p) {
  const std::optional<SpikeValues> first = SpikeOf(grid[size_t(p)], p);
  if (!first || first->measured < 0) return;
  const QString key3 = Key3(grid[size_t(p)]);
  for (int s = p + 1; s < kGridRows; ++s) {
    GridRow& twin = grid[size_t(s)];
    if (IsMember(twin) || Key3(twin) != key3) continue;
    const std::optional<SpikeValues> second = SpikeOf(twin, s);
    if (!second || second->measured < 0) continue;
    const double c1 = first->spike, c2 = second->spike;
    // Only a pair with different spikes, not both positive, is used, so two spiked tubes never
    // pair.
    if ((c1 > 0 && c2 > 0) || c1 == c2) continue;
    const double m1 = first->measured, m2 = second->measured;
    // Spiked minus unspiked measured value over the spike difference: unspiked 0.10 and a spike of
    // 0.5 measuring 0.55 give (0.55 - 0.10) * 100 / 0.5 = 90.00, written on the row whose spike is
    // not 0 and never below 0.
    const double recovery = c1 > c2 ? (m1 - m2) * 100 / (c1 - c2) : (m2 - m1) * 100 / (c2 - c1);
    grid[size_t(c1 != 0 ? p : s)][G::Recovery] = FormatFixed(std::max(0.0, recovery), 2);
  }
}

void Prefix(QString& cell, QChar mark) {
  if (!cell.isEmpty()) cell.prepend(mark);
}

struct ResultUnit {
  double factor = 1;
  QString unit;
};

QString LimitText(QChar mark, double limit, double q, const ResultUnit& unit) {
  return mark + Fixed3(q * limit * unit.factor) + " " + unit.unit;
}

}  // namespace

QString StrippedCell(const QString& cell) {
  QString text = cell;
  text.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char(' '));
  return text;
}

QString GroupKey(const GridRow& row) {
  return row[G::Name].trimmed() + row[G::Lot].trimmed() + row[G::Dilution].trimmed() +
         row[G::Concentration].trimmed();
}

bool IsExcluded(const GridRow& row) { return row[G::Name].contains(kInvalidWord); }

void ComputeMeanTimes(AnalysisGridRows& grid) {
  // Clears every derived column first, so a rerun starts clean; the onset column is kept, and any
  // '>' it carries from MarkRanges is stripped when read.
  for (GridRow& row : grid)
    for (int c : {int(G::Recovery), int(G::MeanTime), int(G::Cv), int(G::Measured), int(G::Reference), int(G::Result)})
      row[size_t(c)].clear();
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& leader = grid[size_t(p)];
    if (!IsLeaderCandidate(leader)) continue;
    const QString key = GroupKey(leader);
    double sum = 0;
    int count = 0;
    for (int s = p; s < kGridRows; ++s) {
      GridRow& row = grid[size_t(s)];
      if (s > p && GroupKey(row) != key) continue;
      if (s > p) row[G::MeanTime] = kMemberMark;
      // A tube without an onset (too few readings) takes no part in its group's mean.
      if (const std::optional<double> t = CellNumber(row[G::Onset])) {
        sum += *t;
        ++count;
      }
    }
    // A tube whose onset fell in lost readings is left out like one without an onset.
    if (count > 0)
      leader[G::MeanTime] = FormatFixed(sum / count, 1);
    else
      LogCell(p, "mean time", QStringLiteral("no tube of the group has an onset"));
  }
}

void ComputeRecoveries(AnalysisGridRows& grid) {
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& row = grid[size_t(p)];
    if (IsMember(row)) continue;
    const QString key3 = Key3(row);
    if (IsExcluded(row)) continue;
    // The match runs on name, lot and dilution together, so "阳性对照" or the sample word in any of
    // them selects the branch.
    if (key3.contains(QStringLiteral("阳性对照")))
      PositiveControlRecovery(row, p);
    else if (key3.contains(kSampleWord))
      SampleRecovery(grid, p);
  }
}

void MarkRanges(AnalysisGridRows& grid, const GridComputation& how) {
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& row = grid[size_t(p)];
    if (IsExcluded(row)) continue;
    const std::optional<int> onset = ParseInteger(StrippedCell(row[G::Onset]));
    // A tube whose onset is at or past intervalSeconds times its counts entry, e.g. 10 × 360 =
    // 3600 s, gets '>' on onset and mean and '<' on measured and reference; empty cells stay
    // empty.
    if (!onset || *onset < how.intervalSeconds * how.counts[size_t(p)]) continue;
    row[G::Onset] = ">" + QString::number(*onset);
    Prefix(row[G::MeanTime], QLatin1Char('>'));
    Prefix(row[G::Measured], QLatin1Char('<'));
    Prefix(row[G::Reference], QLatin1Char('<'));
  }
  // Member marks are cleared only after recoveries have used them; ComputeResults then skips
  // members by their empty mean-time cell.
  for (GridRow& row : grid)
    if (IsMember(row)) row[G::MeanTime].clear();
}

void ComputeResults(AnalysisGridRows& grid, const GridComputation& how) {
  if (!how.curve) return;
  const QString standardWord = StandardWord(how.item);
  const bool fileCurve = how.source != CurveSource::Run;
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& row = grid[size_t(p)];
    const QString name = row[G::Name];
    if (name.trimmed().isEmpty() || name.contains(standardWord) || name.contains(QStringLiteral("阴性对照")) ||
        name.contains(kInvalidWord) || !row[G::Concentration].trimmed().isEmpty() || row[G::MeanTime].isEmpty() ||
        row[G::Dilution].isEmpty())
      continue;
    // The result starts as the reference value and is replaced by a limit only when the measured
    // value lies outside Cmin..Cmax or beyond the curve.
    row[G::Result] = row[G::Reference];
    const DilutionFactor dilution = DilutionOf(row[G::Dilution]);
    if (!dilution.factor) continue;  // logged with the reference concentration
    ResultUnit unit{1, dilution.unit};
    // Glucan results are in pg/mL with factor 1000 for the run's curve and in ng/mL with factor 1
    // for a file curve.
    if (UsesGlucanUnits(how)) unit = fileCurve ? ResultUnit{1, "ng/mL"} : ResultUnit{1000, "pg/mL"};
    const QString measured = StrippedCell(row[G::Measured]);
    if (measured == kOutOfRangeMark) {
      // An out-of-range measured value reports as '>' Cmax times the dilution factor.
      row[G::Result] = LimitText(QLatin1Char('>'), how.curve->cmax, *dilution.factor, unit);
      continue;
    }
    const std::optional<double> m = ParseDecimal(measured);
    if (!m) continue;
    // Cmin 0.005 with "10×" and measured 0.003 gives "<0.050" followed by the unit.
    if (*m < how.curve->cmin)
      row[G::Result] = LimitText(QLatin1Char('<'), how.curve->cmin, *dilution.factor, unit);
    else if (*m > how.curve->cmax)
      row[G::Result] = LimitText(QLatin1Char('>'), how.curve->cmax, *dilution.factor, unit);
  }
}

// Returns the 1-based row numbers of the group's non-excluded tubes whose onset is
// kOnsetInGapMark.
std::vector<int> TubesInGap(const AnalysisGridRows& grid, const QString& key) {
  std::vector<int> tubes;
  for (int s = 0; s < kGridRows; ++s)
    if (GroupKey(grid[size_t(s)]) == key && !IsExcluded(grid[size_t(s)]) && grid[size_t(s)][G::Onset] == kOnsetInGapMark)
      tubes.push_back(s + 1);
  return tubes;
}

void MarkMissingReadings(AnalysisGridRows& grid) {
  QStringList seen;
  for (int p = 0; p < kGridRows; ++p) {
    GridRow& leader = grid[size_t(p)];
    const QString key = GroupKey(leader);
    // Each group is judged once, at its first non-excluded row with that key.
    if (key.isEmpty() || IsExcluded(leader) || seen.contains(key)) continue;
    seen << key;
    // Only a group whose leader got no mean and that has at least one tube in a reading gap is
    // marked.
    if (!leader[G::MeanTime].isEmpty() || TubesInGap(grid, key).empty()) continue;
    // Every tube of the group lost its onset in missing readings: no value, a new test.
    leader[G::Result] = kRetestForMissingReadings;
  }
}

void ComputeGrid(AnalysisGridRows& grid, const GridComputation& how) {
  ComputeMeanTimes(grid);
  // Measured and reference values need the curve; without one they stay empty, as do recoveries
  // and results.
  if (how.curve) {
    ComputeMeasured(grid, *how.curve);
    ComputeReference(grid, how);
  } else {
    AppendErrorLine(QStringLiteral("ProductAnalysis: no standard curve, mean times and variation only"));
  }
  ComputeVariation(grid);
  if (how.curve) ComputeRecoveries(grid);
  MarkRanges(grid, how);
  ComputeResults(grid, how);
  MarkMissingReadings(grid);
}

}  // namespace tubalyx
