#include "kinetics/Readings.h"

#include <limits>

namespace tubalyx {

namespace {

// Leading and trailing characters up to the blank are trimmed, as in every text field.
bool IsTrimmed(QChar c) { return c.unicode() <= u' '; }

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
  while (readings.count() < kMaxReadings) {
    while (p != end && IsTrimmed(*p)) ++p;
    if (p == end) break;
    const QChar* tokenEnd = p;
    while (tokenEnd != end && *tokenEnd != u' ') ++tokenEnd;
    readings.values_.push_back(TokenValue(p, tokenEnd));
    p = tokenEnd;
  }
  return readings;
}

Readings Readings::fromValues(std::vector<std::int32_t> values) {
  if (values.size() > std::size_t(kMaxReadings)) values.resize(kMaxReadings);
  Readings readings;
  readings.values_ = std::move(values);
  return readings;
}

QString Readings::toReadingString() const {
  QString text;
  text.reserve(count() * 6);
  for (std::int32_t value : values_) {
    text += QString::number(value);
    text += QLatin1Char(' ');
  }
  return text;
}

}  // namespace tubalyx
