/*
 * Writes and reads product run data files. ProductDataLines builds a head line, one line per plan
 * row and a temperature line, each a list of fields followed by '#', with a "lost:" list of
 * missing reading numbers after the last '#'. EncodeProductDataLines passes every line through
 * BlockScrambleN and then the narrow code page. ParseProductDataLines undoes this, and reads a
 * plain layout of one field per line when the first line holds no '#'. ProductDataFile builds its
 * path from the test date and start time, and retries once under another name when a write fails.
 */
#include "product/ProductDataFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

#include "base/DataPaths.h"
#include "base/NarrowText.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

constexpr int kFullTubeData = 16;  // a tube with fewer readings is written without its plan cells
constexpr int kMaxFileReadings = 5760;
const QString kProgramMark = QStringLiteral("Tubalyx_3 V3.0");

QString Fields(const QStringList& fields) {
  QString line;
  for (const QString& field : fields) line += field + QLatin1Char('#');
  return line;
}

QString ReadingsText(std::span<const int> readings) {
  QString text;
  text.reserve(readings.size() * 6);
  for (int reading : readings) text += QString::number(reading) + QLatin1Char(' ');
  return text;
}

const QString kLostPrefix = QStringLiteral("lost:");

// The lost readings among the first n, after the line's last "#"; nothing when there are none.
QString LostList(const std::vector<int>& lost, int n) {
  QStringList numbers;
  // Numbers outside 1..n are dropped: lost {2, 40} with n 30 gives "lost:2".
  for (int k : lost)
    if (k >= 1 && k <= n) numbers << QString::number(k);
  return numbers.isEmpty() ? QString() : kLostPrefix + numbers.join(QLatin1Char(','));
}

std::vector<int> ParseLostList(QString tail) {
  std::vector<int> lost;
  while (tail.endsWith(QLatin1Char('+'))) tail.chop(1);
  if (!tail.startsWith(kLostPrefix)) return lost;
  for (const QString& number : tail.mid(kLostPrefix.size()).split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (const std::optional<int> k = ParseInteger(number); k && *k >= 1 && *k <= kMaxFileReadings) lost.push_back(*k);
  // Sorted and deduplicated, so "lost:5,2,5" gives {2, 5}.
  std::sort(lost.begin(), lost.end());
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  return lost;
}

QString TubeLine(int tube, const TubeRow& row, const std::vector<int>& readings, const std::vector<int>& lost,
                 int maxReadings) {
  const bool named = !row.name.trimmed().isEmpty();
  // An unnamed row writes no readings, and a named one writes at most maxReadings.
  const int n = named ? std::min<int>(int(readings.size()), maxReadings) : 0;
  const QString count = QString::number(n);
  const QString values = ReadingsText(std::span<const int>(readings.data(), size_t(n)));
  // Below kFullTubeData readings, which includes every unnamed row with count 0, the plan cells
  // are written empty and only the count, readings and lost list remain.
  if (n < kFullTubeData) return Fields({{}, {}, {}, {}, {}, {}, count, values}) + LostList(lost, n);
  return Fields({QString::number(tube), row.name.trimmed(), row.lot.trimmed(), row.dilution.trimmed(),
                 row.concentration.trimmed(), QStringLiteral(" "), count, values}) +
         LostList(lost, n);
}

QString TemperatureLine(const QStringList& temperatures) {
  QString values;
  // A temperature that does not parse is written as 0. The record's second field holds
  // kTemperatureRecordName, which is how the analysis finds it.
  for (const QString& t : temperatures) values += QString::number(ParseInteger(t).value_or(0)) + QLatin1Char(' ');
  return Fields({QStringLiteral("129"), kTemperatureRecordName, kProgramMark, QStringLiteral(" "),
                 QStringLiteral(" "), QStringLiteral(" "), QString::number(temperatures.size()), values});
}

// The texts before each "#"; what follows the last one is padding or nothing.
QStringList SplitFields(const QString& line) {
  QStringList fields = line.split(QLatin1Char('#'));
  // The text after the last '#' is dropped here; the parser reads it separately as the lost list
  // for tube lines.
  fields.removeLast();
  return fields;
}

template <size_t N>
void Fill(std::array<QString, N>& target, const QStringList& fields) {
  // Fields beyond N are ignored, and missing ones leave the target's entries as they were.
  for (size_t i = 0; i < N && i < size_t(fields.size()); ++i) target[i] = fields[qsizetype(i)];
}

}  // namespace

QString MeanIncubatorTemperature(const QStringList& temperatures) {
  // With no temperatures, "0.0" is returned instead of dividing by zero.
  if (temperatures.isEmpty()) return QStringLiteral("0.0");
  const double sum = std::accumulate(temperatures.begin(), temperatures.end(), 0.0,
                                     [](double s, const QString& t) { return s + ParseInteger(t).value_or(0); });
  // Temperatures are in tenths of a degree: 370 and 372 give 742 / 20 = 37.1.
  return FormatFixed(sum / (double(temperatures.size()) * 10.0), 1);
}

QStringList ProductDataLines(const ProductRunRecord& record) {
  ProductHead head = record.head;
  // The head written to file carries the mean incubator temperature in place of the one in the
  // record's head.
  head[HeadField::IncubatorTemp] = MeanIncubatorTemperature(record.temperatures);
  QStringList lines;
  lines.reserve(kTubeRecords + 1);
  lines << Fields(QStringList(head.begin(), head.end()));
  // The readings that fit the detection time: 60 minutes at 10 seconds gives 360. The interval is
  // taken as at least 1 so the division never uses zero.
  const int maxReadings = record.detectionMinutes * 60 / std::max(1, record.intervalSeconds);
  static const std::vector<int> kNone;
  for (int tube = 1; tube <= kPlanRows; ++tube) {
    // Tubes past the end of the readings or lost lists get empty ones; without a plan, every row
    // is empty and writes no readings.
    const auto& readings = size_t(tube) <= record.readings.size() ? record.readings[size_t(tube - 1)] : kNone;
    const auto& lost = size_t(tube) <= record.lost.size() ? record.lost[size_t(tube - 1)] : kNone;
    lines << TubeLine(tube, record.plan ? record.plan->row(tube) : TubeRow{}, readings, lost, maxReadings);
  }
  lines << TemperatureLine(record.temperatures);
  return lines;
}

QList<QByteArray> EncodeProductDataLines(const QStringList& lines) {
  QList<QByteArray> raw;
  raw.reserve(lines.size());
  for (const QString& line : lines) raw << NarrowText::encode(BlockScrambleN(line));
  return raw;
}

ProductDataFile::ProductDataFile(const DataPaths& paths, const QString& testDate, const QString& startTime) {
  QString time = startTime.trimmed();
  time.remove(QLatin1Char(':'));
  // The month folder is the date's first four characters followed by its characters 5 and 6, and a
  // start time "09:30" becomes "0930" in the file name.
  const QString month = testDate.mid(0, 4) + testDate.mid(5, 2);
  path_ = paths.productDataFolder() + QLatin1Char('/') + month + QLatin1Char('/') + testDate + QLatin1Char('_') + time +
          QStringLiteral(".dat");
}

bool ProductDataFile::write(const QStringList& lines, QString* error) {
  const QList<QByteArray> raw = EncodeProductDataLines(lines);
  QString reason;
  // Creates the month folder first; its result is not checked, since the write itself reports any
  // failure.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  if (NarrowText::writeRawLines(path_, raw, &reason)) return true;
  // failures_ counts across calls and is passed to RetryDataFileName, and path_ keeps the new name
  // for later writes.
  ++failures_;
  path_ = RetryDataFileName(path_, failures_);
  if (NarrowText::writeRawLines(path_, raw, &reason)) return true;
  if (error) *error = path_ + QStringLiteral(": ") + reason;
  return false;
}

ProductRunFile ParseProductDataLines(const QStringList& lines) {
  ProductRunFile file;
  // A first line holding '#' marks the field layout; only the first kTubeRecords + 1 lines are
  // read.
  if (!lines.isEmpty() && lines.first().contains(QLatin1Char('#'))) {
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), kTubeRecords + 1); ++i) {
      const QString line = BlockUnscrambleN(lines[i]);
      const QStringList fields = SplitFields(line);
      if (i == 0) {
        Fill(file.head, fields);
      } else {
        Fill(file.tubes[size_t(i - 1)], fields);
        // The lost list comes from the unscrambled line's text after its last '#'.
        file.lost[size_t(i - 1)] = ParseLostList(line.mid(line.lastIndexOf(QLatin1Char('#')) + 1));
      }
    }
    return file;
  }
  // The older plain layout: ten head lines, then eight lines per record.
  auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QString(); };
  for (int f = 0; f < kHeadFields; ++f) file.head[size_t(f)] = line(f);
  for (int t = 0; t < kTubeRecords; ++t)
    for (int f = 0; f < kTubeFields; ++f) file.tubes[size_t(t)][size_t(f)] = line(kHeadFields + t * kTubeFields + f);
  return file;
}

std::optional<ProductRunFile> ReadProductDataFile(const QString& path) {
  bool ok = false;
  const QStringList lines = NarrowText::readLines(path, &ok);
  // Only an unreadable file gives no value; parsing never fails and at worst leaves fields empty.
  if (!ok) return std::nullopt;
  return ParseProductDataLines(lines);
}

}  // namespace tubalyx
