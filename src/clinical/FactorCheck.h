#pragma once
// Calibration factors are trusted only within the range a calibration may produce (0.2 to 2).
// Outside it a factor is a typing slip or a damaged or hand-edited HospitalName.txt, and it
// would change every result it multiplies without anyone noticing (-1 turns any glucan result
// into "<5 pg/mL", 9.05 for 1.05 makes endotoxin results nine times too high). Such a factor is
// refused where it is read and where it is edited, and no result is computed while one is in
// force: the acquisition does not start, recalculation and the record editor refuse.
// A factor that is 0 or no number at all keeps its established meaning (it reads as 1).
#include <QList>
#include <QString>
#include <optional>

namespace tubalyx {

class Prompter;
struct SiteSettings;

inline constexpr double kLowestFactor = 0.2;
inline constexpr double kHighestFactor = 2.0;

bool FactorInRange(double factor);

// A factor text that parses as a number outside the range; the number, else nothing.
std::optional<double> OutOfRangeFactor(const QString& text);

struct RefusedFactor {
  int line = 0;   // 1-based line of HospitalName.txt
  QString value;  // the factor as written there
};

// Lines 2 and 3 as a whole, lines 6 to 8 by their factor part (the text before "@").
QList<RefusedFactor> RefusedFactors(const SiteSettings& settings);

// "<file> 第2行：-1" lines under one heading; empty for no refusal.
QString RefusedFactorsText(const QList<RefusedFactor>& refused, const QString& settingsPath);

// When a factor is refused: writes error.txt, tells the user (the text above and what is held
// back) and returns true. `heldBack` says what is not done, e.g. "重新计算未进行".
// What each place holds back while a factor is refused.
inline const QString kFactorsHoldBackResults = QStringLiteral("改正之前，临床检测不能开始，结果不能重新计算或编辑");
inline const QString kFactorsHoldBackRun = QStringLiteral("临床检测未开始");
inline const QString kFactorsHoldBackRecalculation = QStringLiteral("重新计算未进行，结果保持不变");
inline const QString kFactorsHoldBackEdit = QStringLiteral("修改未保存");

bool TellRefusedFactors(const SiteSettings& settings, const QString& settingsPath, Prompter& prompter,
                        const QString& heldBack);

}  // namespace tubalyx
