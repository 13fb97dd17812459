#pragma once
// The missing-readings field of a clinical result (CliniExamList.读数缺失), kept apart from the
// user's 样本状态. Empty when every reading the result rests on was measured.
#include <QString>

namespace tubalyx {

inline const QString kReadingsMissingColumn = QStringLiteral("读数缺失");
// Readings were lost around the onset but the result still stands.
inline const QString kReadingsLostNote = QStringLiteral("读数有缺失");
// Too many readings were lost to give a result: no concentration, no judgement; the sample is
// measured again. Such a row is never reported or plotted as a result.
inline const QString kRetestNote = QStringLiteral("读数缺失，需复检");

inline bool NeedsRetest(const QString& missingReadings) { return missingReadings == kRetestNote; }

}  // namespace tubalyx
