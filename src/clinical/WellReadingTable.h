#pragma once
// One well's readings during a clinical run: each new reading is reduced by the well's offset,
// and the last readings are mended when they show a one-reading spike or a lasting step that
// is not the reaction (a tube nudged in its well, a bubble).
#include <cstdint>
#include <vector>

#include "kinetics/Readings.h"

namespace tubalyx {

class WellReadingTable {
 public:
  WellReadingTable() { values_.reserve(512); }

  int count() const { return static_cast<int>(values_.size()); }
  int offset() const { return offset_; }
  // Reading i, 1-based; 0 outside the table.
  std::int32_t at(int i) const { return i >= 1 && i <= count() ? values_[i - 1] : 0; }
  const std::vector<std::int32_t>& values() const { return values_; }

  // A new run: no readings, no offset.
  void reset() {
    values_.clear();
    gaps_.clear();
    offset_ = 0;
  }
  // The tube was pulled out: its readings go, the offset stays for the next tube.
  void discardReadings() {
    values_.clear();
    gaps_.clear();
  }
  // A stored sample: its readings read 0 from now on, the count stays.
  void zeroReadings() { std::fill(values_.begin(), values_.end(), 0); }

  // Adds one raw reading (up to `capacity` readings), then applies the jump corrections.
  void addReading(std::int32_t raw, int capacity);
  // A slot whose reading was lost: the previous reading is carried forward, so the later
  // readings keep their place in time, and the slot is counted as a gap. Nothing happens to
  // a well without readings.
  void carryForward(int capacity);
  // The carried readings (1-based indexes, ascending).
  const std::vector<int>& gaps() const { return gaps_; }
  // Gaps from the baseline (reading 13) up to one minute past the first reading below 90 % of
  // it (to the end while the curve has not fallen that far): the ones that move an onset time.
  int gapsAroundOnset() const;

  // The readings as their reading string holds them: a full table carries its offset as one
  // more token.
  Readings asReadings(int fullLength) const;

 private:
  void correctJumps();
  void shiftLast(int readings, std::int32_t delta);

  bool gapInLast(int readings) const;

  std::vector<std::int32_t> values_;
  std::vector<int> gaps_;
  std::int32_t offset_ = 0;
};

}  // namespace tubalyx
