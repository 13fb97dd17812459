/*
 * Keeps the 128-row tube plan and writes the wizard's fills into it. fill turns a FillRequest's
 * typed boxes into numbers with the OrDefault helpers and writes one group of rows through
 * writeRows. It then returns the log text and the next start tube. Every row, filled or set by
 * hand, passes through Cells and PlanCell, so it can be stored.
 */
#include "product/TubePlan.h"

#include <algorithm>
#include <cmath>

#include "kinetics/NumberText.h"

namespace tubalyx {

namespace {

constexpr int kMaxLevels = 9;
constexpr int kDefaultLevels = 3;
// A spike no larger than this in magnitude counts as none, so no spiked group is written.
constexpr double kNoSpike = 1e-6;

// A "#" would split the cell in the template and the raw-data file, a control character would
// break their lines: neither can be stored, so neither enters the plan. A cell is held to the
// plan's length, so every plan can be saved as a template that loads again.
QString PlanCell(const QString& text) {
  QString cell;
  cell.reserve(std::min<qsizetype>(text.size(), kPlanCellLength));
  for (QChar ch : text) {
    if (cell.size() == kPlanCellLength) break;
    if (ch != QLatin1Char('#') && !ch.isNull() && ch.category() != QChar::Other_Control) cell.append(ch);
  }
  return cell;
}

TubeRow Cells(const QString& name, const QString& lot, const QString& dilution, const QString& concentration) {
  return {PlanCell(name), PlanCell(lot), PlanCell(dilution), PlanCell(concentration)};
}

double DecimalOr(const QString& text, double fallback) { return ParseDecimal(text).value_or(fallback); }

QString Range(int first, int last) {
  return QStringLiteral("第") + QString::number(first) + QStringLiteral("至第") + QString::number(last);
}

}  // namespace

QString TubeKindText(TubeKind kind) {
  static const char* const kTexts[] = {"阴性对照(-)", "标准品", "样品", "阳性对照(+)"};
  // The array order follows the enum values 0 to 3.
  return QString::fromUtf8(kTexts[static_cast<int>(kind)]);
}

int ParallelsOrDefault(const QString& text, TubeKind kind) {
  const auto value = ParseInteger(text);
  // An unreadable box gives 2 for standards and 1 otherwise; a number is held to 1..128.
  if (!value) return kind == TubeKind::Standard ? 2 : 1;
  return std::clamp(*value, 1, kPlanRows);
}

int StartTubeOrDefault(const QString& text) { return std::max(1, ParseInteger(text).value_or(1)); }

// The levels box holds one digit; a user who empties it means a single concentration, as the
// box itself shows once it is left.
int LevelsOrDefault(const QString& text) {
  if (text.trimmed().isEmpty()) return 1;
  return std::clamp(ParseInteger(text).value_or(kDefaultLevels), 1, kMaxLevels);
}

void TubePlan::setRow(int tube, const TubeRow& row) {
  // Out-of-range tubes are ignored; rows set by hand get the same cleaning as filled ones.
  if (tube < 1 || tube > kPlanRows) return;
  rows_[tube - 1] = Cells(row.name, row.lot, row.dilution, row.concentration);
}

int TubePlan::namedRows() const {
  return int(std::count_if(rows_.begin(), rows_.end(), [](const TubeRow& r) { return !r.name.trimmed().isEmpty(); }));
}

void TubePlan::writeRows(int first, int count, const TubeRow& row) {
  // Rows past 128 are cut off without notice; the caller's next start tube still counts them.
  for (int tube = first; tube < first + count && tube <= kPlanRows; ++tube) rows_[tube - 1] = row;
}

FillResult TubePlan::fill(const FillRequest& request) {
  FillResult result;
  const int s = StartTubeOrDefault(request.startTube);
  // A start box of "129" is refused with the box reset to 128, and nothing is written.
  if (s > kPlanRows) {
    result.refused = true;
    result.message = kPlanFullMessage;
    result.newStartTube = QString::number(kPlanRows);
    return result;
  }
  const int a = ParallelsOrDefault(request.parallels, request.kind);
  const QString parallels = QString::number(a);
  // Every kind but standards and spiked samples advances by one group of parallels.
  int next = s + a;
  switch (request.kind) {
    case TubeKind::NegativeControl:
      writeRows(s, a, Cells(kNegativeControlName, {}, {}, {}));
      result.logText = Range(s, s + a - 1) + QStringLiteral("孔填写阴性对照;") + parallels + QStringLiteral("平行");
      break;
    case TubeKind::Standard: {
      const int n = LevelsOrDefault(request.levels);
      const double c0 = DecimalOr(request.firstConcentration, 1);
      double f = DecimalOr(request.dilutionFactor, 1);
      if (std::abs(f) < 1e-12) f = 1;  // a factor of 0 would divide the series into infinities
      const QString name = StandardWord(request.item) + request.sampleName;
      double c = c0;
      // Example: first concentration 1, factor 2, three levels, two parallels from tube 1. Tubes
      // 1-2 get 1, tubes 3-4 get 0.5, tubes 5-6 get 0.25, and the next start is 7.
      for (int k = 0; k < n; ++k) {
        if (k > 0) c /= f;
        writeRows(s + a * k, a, Cells(name, request.standardLot, {}, FormatGeneral(c)));
      }
      next = s + a * n;
      result.logText = Range(s, next - 1) + QStringLiteral("孔填写标准管;") + parallels +
                       QStringLiteral("管/浓度;首浓度:") + FormatGeneral(c0) + QStringLiteral(";稀释倍数:") +
                       FormatGeneral(f) + QStringLiteral("浓度个数:") + QString::number(n);
      break;
    }
    case TubeKind::Sample: {
      const QString name = kSampleWord + request.sampleName;
      const QString typed = request.sampleDilution.trimmed();
      // An empty dilution becomes "1" followed by the unit, e.g. "1×".
      const QString dilution = (typed.isEmpty() ? QStringLiteral("1") : typed) + request.unit;
      writeRows(s, a, Cells(name, request.sampleLot, dilution, {}));
      const double spike = DecimalOr(request.spike, 0);
      if (std::abs(spike) > kNoSpike) {
        // The spiked group repeats the name, lot and dilution right after the plain group.
        // SampleRows pairs rows by exactly those three cells to find the recovery.
        writeRows(s + a, a, Cells(name, request.sampleLot, dilution, FormatGeneral(spike)));
        next = s + 2 * a;
      }
      // The log names only the plain group's tubes, even when a spiked group follows.
      result.logText = Range(s, s + a - 1) + QStringLiteral("孔填写") + PlanCell(name) + ";" + parallels +
                       QStringLiteral("管平行;批号") + request.sampleLot + QStringLiteral(";浓度") + dilution;
      break;
    }
    case TubeKind::PositiveControl:
      // The positive-control concentration is stored as typed, only cleaned, not parsed.
      writeRows(s, a, Cells(kPositiveControlName, {}, {}, request.positiveConcentration));
      result.logText = Range(s, s + a - 1) + QStringLiteral("孔填写样品对照") + request.sampleName + ";" + parallels +
                       QStringLiteral("管平行;Spike:") + request.spike + QStringLiteral(";批号") + request.sampleLot +
                       QStringLiteral(";浓度") + request.sampleDilution;
      break;
  }
  result.newStartTube = QString::number(next);
  return result;
}

void TubePlan::deleteRow(int tube) {
  if (tube >= 1 && tube <= kPlanRows) rows_[tube - 1] = {};
}

void TubePlan::moveTo(int from, int to) {
  if (from < 1 || from > kPlanRows || to < 1 || to > kPlanRows) return;
  // The target row is overwritten without a check, and the source is emptied.
  rows_[to - 1] = rows_[from - 1];
  rows_[from - 1] = {};
}

// Moving the first row up or the last row down gives tube 0 or 129, which moveTo ignores.
void TubePlan::moveUp(int tube) { moveTo(tube, tube - 1); }
void TubePlan::moveDown(int tube) { moveTo(tube, tube + 1); }
void TubePlan::clearAll() { rows_.fill({}); }

}  // namespace tubalyx
