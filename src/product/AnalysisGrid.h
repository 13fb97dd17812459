#pragma once
// The analysis grid of a product run: one row per tube (128), twelve text columns, filled
// group by group by the analysis and read by the report pages, the single-sample list and
// result storage.
#include <QString>
#include <array>
#include <vector>

namespace tubalyx {

inline constexpr int kGridRows = 128;
inline constexpr int kGridColumns = 12;

namespace GridColumn {
enum : int {
  TubeNo = 0,     // 管号
  Name,           // 试管名称
  Lot,            // 样品批号
  Dilution,       // 稀释/浓度
  Concentration,  // standard or spike concentration
  Recovery,       // 回收率％
  Onset,          // 达限时间
  MeanTime,       // 平均时间
  Cv,             // 变异系数CV％
  Measured,       // 实测值
  Reference,      // 参考浓度 (hidden)
  Result,         // 检测结果
};
}

using GridRow = std::array<QString, kGridColumns>;
using AnalysisGridRows = std::array<GridRow, kGridRows>;

inline const QString kInvalidMark = QStringLiteral("--无效");
inline const QString kMemberMark = QStringLiteral("******");

// A cell with "<", ">" and blanks removed, as every step reads a marked number.
QString StrippedCell(const QString& cell);
// The replicate group key: trimmed name, lot, dilution and concentration joined.
QString GroupKey(const GridRow& row);
bool IsExcluded(const GridRow& row);

}  // namespace tubalyx
