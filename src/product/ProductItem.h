#pragma once
// The three detection items of a product run: the word that names its standard tubes, the
// header of the plan's concentration column, and the detection time the item moves to.
#include <QString>

namespace tubalyx {

enum class ProductItem { Endotoxin = 0, Lipopolysaccharide = 1, Glucan = 2 };

inline const QString kNegativeControlName = QStringLiteral("阴性对照(-)");
inline const QString kPositiveControlName = QStringLiteral("阳性对照(+)");
inline const QString kSampleWord = QStringLiteral("样品");
inline const QString kInvalidWord = QStringLiteral("无效");

// "内毒素", "脂多糖", "葡聚糖".
QString ProductItemText(ProductItem item);
// "内毒素标准", "脂多糖标准", "葡聚糖标准".
QString StandardWord(ProductItem item);
// "标准内毒素EU/mL", "标准脂多糖EU/mL", "标准葡聚糖ng/mL".
QString ConcentrationHeader(ProductItem item);
// The operation-log text of choosing the item ("设置内毒素检测项目.").
QString ItemLogText(ProductItem item);

// The detection times offered, in the order of the choice: 60, 75, 30, 120 minutes.
inline constexpr int kDetectionMinutes[] = {60, 75, 30, 120};
inline constexpr int kDefaultDetectionMinutes = 60;
// Lipopolysaccharide and glucan runs are measured for 75 minutes.
inline constexpr int kLongItemMinutes = 75;
// "设置反应时间60分钟."
QString DetectionTimeLogText(int minutes);

}  // namespace tubalyx
