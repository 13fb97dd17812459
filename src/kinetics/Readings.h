#pragma once
// A tube's readings, taken every 10 seconds: reading i (1-based) belongs to 10*i seconds.
// The stored form is the reading string (each reading followed by one blank); a run keeps the
// parsed form and appends one reading per tick instead of parsing its strings again.
//
// A lost slot is a reading the instrument never gave (the link was down, the answers were
// lost). It keeps its place in time and holds the last measured reading, so that readers who
// know nothing of lost slots see a level stretch, but no measure takes it for a measurement
// (kinetics/ReadingGaps.h). In the reading string a lost reading is followed by exactly two
// blanks instead of one: every reader takes a run of blanks as one separator, so older readers
// see the same readings, and the mark needs no room of its own in the record.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace tubalyx {

class Readings {
 public:
  // Every measure looks at readings 1..2000 at most; later ones are ignored.
  static constexpr int kMaxReadings = 2000;

  Readings() = default;
  // Parses a reading string: blank-separated decimal integers, runs of blanks count as one
  // separator, a token that is not a 32-bit integer reads as 0. A reading followed by exactly
  // two blanks is a lost one.
  static Readings parse(QStringView text);
  static Readings fromValues(std::vector<std::int32_t> values);

  void append(std::int32_t value) {
    if (count() < kMaxReadings) values_.push_back(value);
  }
  void clear() {
    values_.clear();
    lost_.clear();
  }

  // Marks reading i (1-based, held) as lost; marks are kept in ascending order.
  void markLost(int i);
  bool isLost(int i) const;
  bool hasLost() const { return !lost_.empty(); }
  // The lost readings, 1-based, ascending.
  const std::vector<int>& lost() const { return lost_; }

  // Reading i, 1-based; 0 outside the readings held (a missing reading reads as 0).
  std::int32_t at(int i) const { return i >= 1 && i <= count() ? values_[i - 1] : 0; }
  // Number of readings held (the index of the last one).
  int count() const { return static_cast<int>(values_.size()); }
  const std::vector<std::int32_t>& values() const { return values_; }

  // Mean of readings 13 to 15: the reference every relative reading is taken against.
  double baseline() const {
    const std::int64_t sum = std::int64_t(at(13)) + at(14) + at(15);
    return double(sum) / 3;
  }

  // The reading string as the acquisition writes it: every reading followed by one blank, a
  // lost one by two.
  QString toReadingString() const;

 private:
  std::vector<std::int32_t> values_;
  std::vector<int> lost_;
};

}  // namespace tubalyx
