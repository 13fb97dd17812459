#include "instrument/InstrumentReplies.h"

#include <QStringList>

namespace tubalyx {

namespace {

constexpr int kDataSegmentLength = 50;
constexpr int kLongestHeader = 47;
constexpr int kReadingWidth = 5;
constexpr int kGroupWidth = 6;

bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The "$...#" segments of an answer in order (text before the first "$" skipped), and
// whether they followed each other without stray bytes and the answer ended right after the
// last one with a single "*".
struct Segments {
  QStringList list;
  bool contiguous = true;
  bool endsWithStar = false;
};

enum class Between { StopAtStrayBytes, SkipStrayBytes };

Segments splitSegments(const QString& reply, int maxSegments, Between between) {
  Segments result;
  qsizetype pos = reply.indexOf(u'$');
  while (pos >= 0 && result.list.size() < maxSegments) {
    const qsizetype end = reply.indexOf(u'#', pos);
    if (end < 0) break;
    const QString segment = reply.mid(pos, end - pos + 1);
    if (segment.indexOf(u'$', 1) >= 0) result.contiguous = false;  // a "#" was lost
    result.list << segment;
    pos = end + 1;
    if (pos < reply.size() && reply.at(pos) != u'$') {
      if (between == Between::StopAtStrayBytes) break;
      pos = reply.indexOf(u'$', pos);
    }
  }
  const QString rest = pos >= 0 ? reply.mid(pos) : reply;
  result.endsWithStar = rest == QStringLiteral("*");
  if (!result.endsWithStar && !rest.isEmpty()) result.contiguous = false;
  return result;
}

// The reading of a group at its fixed place. The character after it separates it from the
// next group; a digit there means bytes were added inside the readings, which would shift
// every later one, so the segment is not read.
std::optional<int> readingAt(const QString& segment, int group) {
  const qsizetype start = kGroupWidth * group + 1;
  const QChar separator = segment.at(start + kReadingWidth);
  if (separator >= u'0' && separator <= u'9') return std::nullopt;
  const QString text = segment.mid(start, kReadingWidth).trimmed();
  if (!allDigits(text)) return std::nullopt;
  return text.toInt();
}

}  // namespace

bool IsIdentification(const QString& reply) { return reply.contains(u'-'); }

QString SerialDigits(const QString& text) {
  QString kept;
  for (QChar c : text)
    if (c == u'-' || (c >= u'0' && c <= u'9')) kept += c;
  while (kept.startsWith(u'-')) kept.remove(0, 1);
  return kept;
}

QString TemperatureDigits(const QString& reply) {
  const QString digits = reply.mid(8, 3);
  return digits.size() == 3 && allDigits(digits) ? digits : QString();
}

QString TemperatureText(const QString& reply) { return reply.mid(8, 2) + u'.' + reply.mid(10, 1); }

bool ClinicalTemperatureValid(const QString& reply) {
  return reply.size() > 12 && !TemperatureDigits(reply).isEmpty();
}

bool ProductTemperatureValid(const QString& reply) { return reply.size() >= 13; }

std::optional<ReadingsAnswer> ParseReadings(const QString& reply) {
  // Bytes before the first "$" are line noise and are passed over, unless they hold a "#":
  // then they are the end of a segment, and what follows is the tail of a cut answer.
  const qsizetype first = reply.indexOf(u'$');
  if (first < 0 || reply.left(first).contains(u'#')) return std::nullopt;
  const Segments segments = splitSegments(reply, kModuleCount + 2, Between::StopAtStrayBytes);
  if (!segments.endsWithStar || !segments.contiguous || segments.list.isEmpty()) return std::nullopt;
  ReadingsAnswer answer;
  answer.header = segments.list.first().size() <= kLongestHeader;
  const QStringList data = segments.list.mid(answer.header ? 1 : 0);
  if (data.size() > kModuleCount) return std::nullopt;
  answer.dataSegments = static_cast<int>(data.size());

  WellReadings& readings = answer.readings;
  for (int k = 0; k < data.size(); ++k) {
    if (data[k].size() < kDataSegmentLength) return std::nullopt;
    for (int group = 0; group < kWellsPerModule; ++group) {
      const std::optional<int> reading = readingAt(data[k], group);
      if (!reading) return std::nullopt;
      readings[k * kWellsPerModule + group] = *reading;
    }
  }
  return answer;
}

std::optional<PresenceAnswer> PresenceFlags(const QString& text) {
  if (text.contains(u'$') || text.contains(u'#')) return std::nullopt;
  PresenceAnswer answer;
  int& count = answer.flagCount;
  for (QChar c : text) {
    if (c != u'0' && c != u'1') continue;
    if (count == kWellCount) return std::nullopt;
    answer.present[count++] = c == u'1';
  }
  return answer;
}

std::optional<PresenceAnswer> ParsePresence(const QString& reply) {
  if (!reply.endsWith(u'*')) return std::nullopt;
  return PresenceFlags(reply);
}

int CountModules(const QString& reply) {
  int installed = 0;
  for (const QString& segment : splitSegments(reply, kModuleCount, Between::SkipStrayBytes).list) {
    if (QString(segment).remove(u'0').size() > 10) ++installed;
  }
  return installed;
}

}  // namespace tubalyx
