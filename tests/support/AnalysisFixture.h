#pragma once
// A small endotoxin run written as a real product raw-data file: standards whose onsets lie
// exactly on lg T = lg 1200 - (1/3) lg (C / 0.25) (so every measured value can be worked out
// by hand), controls, samples with dilutions, a spiked twin and an excluded tube.
#include <QDir>
#include <vector>

#include "base/DataPaths.h"
#include "db/Sqlite.h"
#include "db/TestHeadListTable.h"
#include "product/ProductDataFile.h"
#include "product/TubePlan.h"

namespace fixture {

using namespace tubalyx;

// 1000 until the crossing: reading T/10 at 950 (exactly 95 %, so the onset is T), then falling.
inline std::vector<int> FallingAt(int onsetSeconds, int count = 360) {
  std::vector<int> r(size_t(count), 1000);
  const int k0 = onsetSeconds / 10;
  for (int k = k0; k <= count; ++k) r[size_t(k - 1)] = k == k0 ? 950 : std::max(100, 900 - 50 * (k - k0 - 1));
  return r;
}
// Baseline 1000, then 99 % to the end: never crosses 95 %.
inline std::vector<int> Flat99(int count = 360) {
  std::vector<int> r(size_t(count), 990);
  for (int k = 0; k < 15; ++k) r[size_t(k)] = 1000;
  return r;
}

struct Tube {
  TubeRow row;
  std::vector<int> readings;
  std::vector<int> lost = {};  // readings the instrument never gave (1-based), carried in the file
};

inline std::vector<Tube> Tubes() {
  const QString std = "内毒素标准";
  return {
      {{"阴性对照(-)", "", "", ""}, Flat99()},
      {{"阴性对照(-)", "", "", ""}, Flat99()},
      {{std, "EC1", "", "2"}, FallingAt(600)},
      {{std, "EC1", "", "2"}, FallingAt(600)},
      {{std, "EC1", "", "0.25"}, FallingAt(1200)},
      {{std, "EC1", "", "0.25"}, FallingAt(1200)},
      {{std, "EC1", "", "0.03125"}, FallingAt(2400)},
      {{std, "EC1", "", "0.03125"}, FallingAt(2400)},
      {{"样品A", "L1", "10×", ""}, FallingAt(1190)},
      {{"样品A", "L1", "10×", ""}, FallingAt(1210)},
      {{"样品A", "L1", "10×", "0.5"}, FallingAt(900)},
      {{"样品A", "L1", "10×", "0.5"}, FallingAt(900)},
      {{"阳性对照(+)", "", "", "0.5"}, FallingAt(1000)},
      {{"阳性对照(+)", "", "", "0.5"}, FallingAt(1000)},
      {{"样品B", "L2", "4×", ""}, FallingAt(2500)},
      {{"样品C", "L3", "2mg/mL", ""}, FallingAt(500)},
      {{"样品D", "L4", "10×", ""}, std::vector<int>(10, 1000)},  // pulled early: too few readings
      {{"样品E", "L5", "1×", ""}, Flat99()},
      {{"样品F", "L6", "abc", ""}, FallingAt(1200)},
      {{std + "--无效", "EC1", "", "0.25"}, FallingAt(3000)},
  };
}

inline ProductHead Head() {
  return {"2017-05-03_09:41:07", "张三", "LOT1", "0.125", "EC1", "W1", "22", "", "10", "405nm,Type: 12345"};
}

// The raw-data file's lines of a run of these tubes (incubator at 37.0 and 37.1 °C).
inline QStringList RunLines(const std::vector<Tube>& tubes = Tubes(), const ProductHead& head = Head()) {
  TubePlan plan;
  std::vector<std::vector<int>> readings(128), lost(128);
  for (std::size_t i = 0; i < tubes.size(); ++i) {
    plan.setRow(int(i) + 1, tubes[i].row);
    readings[i] = tubes[i].readings;
    lost[i] = tubes[i].lost;
  }
  ProductRunRecord record;
  record.head = head;
  record.plan = &plan;
  record.readings = readings;
  record.lost = lost;
  record.temperatures = {"370", "371"};
  return ProductDataLines(record);
}

// Writes the file and its TestHeadList row; returns the row.
inline TestHeadRow WriteRun(Database& db, const DataPaths& paths, const std::vector<Tube>& tubes = Tubes(),
                            const ProductHead& head = Head(), const QString& startTime = "09:41:07") {
  ProductDataFile file(paths, head[0].left(10), startTime);
  file.write(RunLines(tubes, head));
  TestHeadRow row;
  row.head = head;
  row.dataFilePath = paths.toStoredPath(file.path());
  row.testId = AppendTestHead(db, row);
  return row;
}

}  // namespace fixture
