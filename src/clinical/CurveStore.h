#pragma once
// The curves of one selection of stored results, read back from the run table: 768 slots of
// up to 1440 readings (reading k at 10·k s) with the readings the instrument never gave marked
// as lost, three slots per result (its two reading strings
// and a third that stays empty), so at most 256 results; a visibility flag per slot, and per
// result a label and whether its curve is abnormal. Results beyond 256 are not drawn.
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

#include "clinical/RunTable.h"

namespace tubalyx {

class ClinicalConcentration;

class CurveStore {
 public:
  static constexpr int kSlots = 768;
  static constexpr int kReadings = 1440;
  static constexpr int kSlotsPerResult = 3;
  static constexpr int kResults = kSlots / kSlotsPerResult;

  CurveStore();

  // Zeroes every slot, then fills the slots of each result (in selection order) from its
  // record in the table.
  void fill(const QList<CliniExamListRow>& selection, const RunTable& table, const ClinicalConcentration& concentration);

  // Parses a reading string into `slot`: every token followed by a blank is stored, except
  // that parsing stops once the rest is 5 characters or shorter; the last token is never
  // stored. A token that is no whole number reads as 0. The readings the string marks as lost
  // are kept as such. Returns the readings stored.
  int parseInto(int slot, const QString& readingString);

  void setAllVisible(bool visible);
  void setResultVisible(int result, bool visible);  // result from 1

  int resultCount() const { return resultCount_; }
  // Reading k (1..1440) of slot s (1..768); 0 outside.
  std::int32_t reading(int slot, int k) const;
  // The lost readings of slot s among those stored, 1-based, ascending.
  const std::vector<int>& lost(int slot) const;
  bool visible(int slot) const;
  QString label(int result) const;
  bool abnormal(int result) const;

 private:
  std::vector<std::int32_t> readings_;  // kSlots × kReadings
  std::vector<std::vector<int>> lost_;   // per slot, 1..kSlots
  std::vector<bool> visible_;
  QStringList labels_;
  std::vector<bool> abnormal_;
  int resultCount_ = 0;
};

}  // namespace tubalyx
