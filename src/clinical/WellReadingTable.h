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
  // A slot whose reading was lost: the slot takes its place in time at once (the count moves
  // on with the run's clock, whether the instrument is there or not), holding the previous
  // reading, and is marked as lost. Nothing happens to a well without readings.
  void carryForward(int capacity);
  // The lost slots (1-based indexes, ascending).
  const std::vector<int>& gaps() const { return gaps_; }

  // The readings as their reading string holds them, lost slots marked: the readings end with
  // the last measured one (lost slots after it are no readings, not yet or not ever), and a
  // full table carries its offset as one more token.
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
