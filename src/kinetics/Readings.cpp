/*
 * Converts between reading strings and Readings. parse trims the text, splits it at spaces into at
 * most 2000 values and marks a reading followed by exactly two blanks as lost. toReadingString
 * writes the same form back. The lost list is kept ascending and free of duplicates, so that
 * isLost and the gap functions can search it with binary search.
 */
#include "kinetics/Readings.h"

#include <algorithm>
#include <limits>

namespace tubalyx {

namespace {

// Leading and trailing characters up to the blank are trimmed, as in every text field.
bool IsTrimmed(QChar c) { return c.unicode() <= u' '; }

// Accepts an optional sign followed by digits only. A bare sign, any other character, or a value
// outside the 32-bit range reads as 0.
std::int32_t TokenValue(const QChar* begin, const QChar* end) {
  const QChar* p = begin;
  bool negative = false;
  if (p != end && (*p == u'+' || *p == u'-')) {
    negative = *p == u'-';
    ++p;
  }
  if (p == end) return 0;
  std::int64_t magnitude = 0;
  for (; p != end; ++p) {
    const char16_t c = p->unicode();
    if (c < u'0' || c > u'9') return 0;
    magnitude = magnitude * 10 + (c - u'0');
    if (magnitude > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return 0;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(value);
}

}  // namespace

Readings Readings::parse(QStringView text) {
  Readings readings;
  const QChar* p = text.data();
  const QChar* end = p + text.size();
  while (end != p && IsTrimmed(end[-1])) --end;
  while (p != end && IsTrimmed(*p)) ++p;
  // Text after the 2000th reading is ignored.
  while (readings.count() < kMaxReadings && p != end) {
    const QChar* tokenEnd = p;
    while (tokenEnd != end && *tokenEnd != u' ') ++tokenEnd;
    readings.values_.push_back(TokenValue(p, tokenEnd));
    int blanks = 0;
    // Counts only the spaces in the run of blank characters: three spaces give 3 and no lost mark.
    for (p = tokenEnd; p != end && IsTrimmed(*p); ++p) blanks += *p == u' ';
    // The index recorded is count(), the 1-based index of the token just pushed. The text was
    // trimmed at the end, so p reaches end after the last token and the last reading is never
    // marked.
    if (blanks == 2 && p != end) readings.lost_.push_back(readings.count());
  }
  return readings;
}

void Readings::markLost(int i) {
  if (i < 1 || i > count()) return;
  const auto at = std::lower_bound(lost_.begin(), lost_.end(), i);
  // A repeated index is ignored, keeping the list strictly ascending.
  if (at == lost_.end() || *at != i) lost_.insert(at, i);
}

bool Readings::isLost(int i) const { return std::binary_search(lost_.begin(), lost_.end(), i); }

Readings Readings::fromValues(std::vector<std::int32_t> values) {
  // Values beyond 2000 are dropped, and the result has no lost marks.
  if (values.size() > std::size_t(kMaxReadings)) values.resize(kMaxReadings);
  Readings readings;
  readings.values_ = std::move(values);
  return readings;
}

QString Readings::toReadingString() const {
  QString text;
  text.reserve(count() * 6);
  auto lost = lost_.begin();
  for (int i = 1; i <= count(); ++i) {
    text += QString::number(values_[size_t(i - 1)]);
    text += QLatin1Char(' ');
    // Because the lost list is ascending, one iterator walks it alongside i.
    if (lost != lost_.end() && *lost == i) {
      text += QLatin1Char(' ');
      ++lost;
    }
  }
  return text;
}

}  // namespace tubalyx
