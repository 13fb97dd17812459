/*
 * Holds the reading rows, lost slots and visibility of curve slots for a selection of stored
 * results, plus each result's label and abnormal-curve flag. fill clears the readings and lost
 * marks, looks up each selected row in the run table, and parses its two reading strings into two
 * of that result's slots through parseInto. readings_ is indexed from slot - 1, while lost_,
 * visible_, labels_ and abnormal_ are indexed by the slot or result number itself, leaving index 0
 * unused.
 */
#include "clinical/CurveStore.h"

#include <algorithm>

#include "clinical/Judging.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/NumberText.h"
#include "kinetics/Readings.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

// A rest this short holds no further reading worth drawing.
constexpr int kShortestRest = 5;

}  // namespace

CurveStore::CurveStore()
    : readings_(std::size_t(kSlots) * kReadings, 0), lost_(kSlots + 1), visible_(kSlots + 1, false) {}

// Returns how many readings were stored; a slot out of range changes nothing and yields 0.
int CurveStore::parseInto(int slot, const QString& readingString) {
  if (slot < 1 || slot > kSlots) return 0;
  std::int32_t* out = &readings_[std::size_t(slot - 1) * kReadings];
  QStringView rest = QStringView(readingString);
  int stored = 0;
  qsizetype blank = rest.indexOf(QLatin1Char(' '));
  // A token is stored only when a blank follows it, and the loop stops once the trimmed rest is 5
  // characters or fewer. For example, "100 200 300 40" stores 100, 200 and 300, then stops on "40"
  // and returns 3; a token that is not a number is stored as 0.
  while (blank >= 0 && stored < kReadings) {
    out[stored++] = ParseInteger(rest.first(blank)).value_or(0);
    rest = rest.sliced(blank + 1).trimmed();
    if (rest.size() <= kShortestRest) break;
    blank = rest.indexOf(QLatin1Char(' '));
  }
  // The lost marks are read as every measure reads them; only the stored readings keep theirs.
  std::vector<int>& lost = lost_[size_t(slot)];
  lost.clear();
  const Readings marked = Readings::parse(readingString);
  for (int k : marked.lost())
    if (k <= stored) lost.push_back(k);
  // Any parsed slot becomes visible, whatever visibility it had before.
  visible_[slot] = true;
  return stored;
}

void CurveStore::fill(const QList<CliniExamListRow>& selection, const RunTable& table,
                      const ClinicalConcentration& concentration) {
  std::fill(readings_.begin(), readings_.end(), 0);
  for (auto& lost : lost_) lost.clear();
  // Only the first kResults selected rows are filled; visibility is not reset here.
  resultCount_ = std::min<int>(kResults, selection.size());
  labels_ = QStringList(resultCount_ + 1, QString());
  abnormal_.assign(resultCount_ + 1, false);
  for (int i = 1; i <= resultCount_; ++i) {
    const CliniExamListRow& row = selection[i - 1];
    const int r = table.findRecord(RunTable::rowKey(row));
    // A row with no matching record keeps an empty label and a false abnormal flag.
    if (r == 0) continue;
    const QString s1 = table.field(r, RecordField::Readings1);
    const QString s2 = table.field(r, RecordField::Readings2);
    if (!s1.isEmpty()) parseInto(kSlotsPerResult * i - 2, s1);
    if (!s2.isEmpty()) parseInto(kSlotsPerResult * i - 1, s2);
    const QString item = row.value("检测项目");
    labels_[i] = (IsLipoItem(item) ? QStringLiteral("L_") : QStringLiteral("B_")) +
                 row.value("姓名").trimmed();
    abnormal_[i] = concentration.AbnormalCurve(Readings::parse(s1), Readings::parse(s2), Readings(),
                                               table.field(r, RecordField::Item),
                                               LotForComparison(table.field(r, RecordField::Lot)));
  }
}

void CurveStore::setAllVisible(bool visible) { std::fill(visible_.begin(), visible_.end(), visible); }

void CurveStore::setResultVisible(int result, bool visible) {
  if (result < 1 || result > kResults) return;
  // Covers the slots from kSlotsPerResult * result - 2 through kSlotsPerResult * result, one more
  // than fill parses into.
  for (int s = kSlotsPerResult * result - 2; s <= kSlotsPerResult * result; ++s) visible_[s] = visible;
}

std::int32_t CurveStore::reading(int slot, int k) const {
  if (slot < 1 || slot > kSlots || k < 1 || k > kReadings) return 0;
  return readings_[std::size_t(slot - 1) * kReadings + (k - 1)];
}

const std::vector<int>& CurveStore::lost(int slot) const {
  static const std::vector<int> kNone;
  // An out-of-range slot gets a static empty list, so the returned reference stays valid.
  return slot >= 1 && slot <= kSlots ? lost_[size_t(slot)] : kNone;
}

bool CurveStore::visible(int slot) const { return slot >= 1 && slot <= kSlots && visible_[slot]; }

QString CurveStore::label(int result) const { return labels_.value(result); }

bool CurveStore::abnormal(int result) const {
  return result >= 1 && result < int(abnormal_.size()) && abnormal_[result];
}

}  // namespace tubalyx
