/*
 * Maps each detection item to its display texts through one table, and builds the operation-log
 * lines for choosing an item and a detection time.
 */
#include "product/ProductItem.h"

namespace tubalyx {

namespace {

struct ItemTexts {
  const char* item;
  const char* standardWord;
  const char* header;
};

// Rows follow ProductItem's values 0, 1, 2, and textsOf indexes by that value, so a new item needs
// its row added here at the matching place.
constexpr ItemTexts kItems[] = {{"内毒素", "内毒素标准", "标准内毒素EU/mL"},
                                {"脂多糖", "脂多糖标准", "标准脂多糖EU/mL"},
                                {"葡聚糖", "葡聚糖标准", "标准葡聚糖ng/mL"}};

const ItemTexts& textsOf(ProductItem item) { return kItems[static_cast<int>(item)]; }

}  // namespace

QString ProductItemText(ProductItem item) { return QString::fromUtf8(textsOf(item).item); }
QString StandardWord(ProductItem item) { return QString::fromUtf8(textsOf(item).standardWord); }
QString ConcentrationHeader(ProductItem item) { return QString::fromUtf8(textsOf(item).header); }

QString ItemLogText(ProductItem item) {
  return QStringLiteral("设置") + ProductItemText(item) + QStringLiteral("检测项目.");
}

QString DetectionTimeLogText(int minutes) {
  return QStringLiteral("设置反应时间") + QString::number(minutes) + QStringLiteral("分钟.");
}

}  // namespace tubalyx
