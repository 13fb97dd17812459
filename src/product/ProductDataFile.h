#pragma once
// The raw-data file of a product run (DataBaseFiles/Instr/yyyymm/<date>_<hhmmss>.dat): 130
// lines, each its fields followed by "#", block-transposed and written in the narrow code
// page with CR LF. Line 1 is the test head, lines 2-129 the 128 tubes (plan cells, reading
// count, readings), line 130 the incubator temperature record. The file is rewritten whole
// at every write of the run through a temporary file and a rename, so a crash leaves the
// previous complete version and loses at most the poll that was being written.
//
// Readings the instrument never gave (lost slots) hold the tube's last reading, so that older
// readers see a level stretch in their place; which they are is written after the line's last
// "#" as "lost:" and the reading numbers separated by ",". Readers take only the text before
// each "#" (what follows the last one was the scrambler's "+" padding), so older readers pass
// over the list.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "product/TubePlan.h"

namespace tubalyx {

class DataPaths;

inline constexpr int kHeadFields = 10;
inline constexpr int kTubeFields = 8;
inline constexpr int kTubeRecords = 129;  // 128 tubes and the temperature record
inline const QString kTemperatureRecordName = QStringLiteral("反应器温度记录");

// 检验日期_start, 检验员, LysateLotNo, LysateSens, EndotoxinLotNo, BETWaterLotNo, RoomTemp,
// IncubatorTemp, CollectionInterval, Wavelength.
using ProductHead = std::array<QString, kHeadFields>;
namespace HeadField {
enum : int { TestDate = 0, Operator, ReagentLot, Sensitivity, StandardLot, WaterLot, RoomTemp, IncubatorTemp,
             Interval, Wavelength };
}

// What one write of the file records.
struct ProductRunRecord {
  ProductHead head;  // IncubatorTemp is computed from the temperatures
  const TubePlan* plan = nullptr;
  std::span<const std::vector<int>> readings;  // per tube 1..128, in order taken
  std::span<const std::vector<int>> lost;      // per tube 1..128, the lost readings (1-based)
  int detectionMinutes = 60;
  int intervalSeconds = 10;
  QStringList temperatures;  // three digits per completed poll ("371")
};

// "37.0": the mean of the records in tenths of a degree, "0.0" without records.
QString MeanIncubatorTemperature(const QStringList& temperatures);

// The 130 lines before scrambling.
QStringList ProductDataLines(const ProductRunRecord& record);
// Each line block-transposed, in the narrow code page, without its line end.
QList<QByteArray> EncodeProductDataLines(const QStringList& lines);

// The file of one run. A failed write is tried once more under the name with "@" and the
// failure count; later writes of the run keep the new name.
class ProductDataFile {
 public:
  // Named from the test date ("YYYY-MM-DD") and the start time ("hh:mm:ss").
  ProductDataFile(const DataPaths& paths, const QString& testDate, const QString& startTime);

  const QString& path() const { return path_; }
  int failures() const { return failures_; }
  // False when the retry failed too: *error then names the file and the reason.
  bool write(const QStringList& lines, QString* error = nullptr);

 private:
  QString path_;
  int failures_ = 0;
};

// A product raw-data file read back: the scrambled layout (first line holds "#") or the older
// plain one (one field per line). Missing fields read as empty.
struct ProductRunFile {
  ProductHead head;
  std::array<std::array<QString, kTubeFields>, kTubeRecords> tubes;
  std::array<std::vector<int>, kTubeRecords> lost;  // per record, its lost readings (1-based)
};
std::optional<ProductRunFile> ReadProductDataFile(const QString& path);
ProductRunFile ParseProductDataLines(const QStringList& lines);

}  // namespace tubalyx
