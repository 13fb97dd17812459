#pragma once
// The two assays as their item texts are stored and shown, and the words by which a stored
// item text is recognised (older rows may carry longer texts around them).
#include <QString>

namespace tubalyx {

inline const QString kEndotoxinItem = QStringLiteral("脂多糖");
inline const QString kGlucanItem = QStringLiteral("真菌葡聚糖");
inline const QString kEndotoxinWord = QStringLiteral("脂多糖");
inline const QString kGlucanWord = QStringLiteral("葡聚糖");

}  // namespace tubalyx
