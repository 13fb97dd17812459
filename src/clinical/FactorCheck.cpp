/*
 * Finds calibration factors in the site settings that parse as numbers outside kLowestFactor to
 * kHighestFactor, and reports them. RefusedFactors scans the two whole factor lines and the three
 * instrument lines, RefusedFactorsText turns that list into one heading plus one line per refusal,
 * and TellRefusedFactors chains the two, logging and prompting only when something was refused.
 * Text that parses as no number is never refused, and neither is an instrument factor of exactly
 * 0.
 */
#include "clinical/FactorCheck.h"

#include <QDir>
#include <cmath>

#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "kinetics/NumberText.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kGlucanLine = 2;
constexpr int kEndotoxinLine = 3;
constexpr int kFirstInstrumentLine = 6;
constexpr int kInstrumentLines = 3;

// An instrument line's factor 0 means "no factor of its own" (the glucan factor applies).
std::optional<double> OutOfRangeInstrumentFactor(const QString& line) {
  // Only the text before the first '@' is the factor. When there is no '@', section returns the
  // whole line.
  const std::optional<double> factor = OutOfRangeFactor(line.section(QLatin1Char('@'), 0, 0));
  // A parsed 0 lies below kLowestFactor and would be refused, so it is passed over here on
  // purpose.
  return factor && *factor != 0.0 ? factor : std::nullopt;
}

}  // namespace

bool FactorInRange(double factor) {
  // NaN and infinities fail isfinite, so they count as out of range. Both bounds are inclusive, so
  // 0.2 and 2 pass.
  return std::isfinite(factor) && factor >= kLowestFactor && factor <= kHighestFactor;
}

std::optional<double> OutOfRangeFactor(const QString& text) {
  const std::optional<double> value = ParseDecimal(text);
  // Only a parsed value can be refused. A text parsed as 9.05 comes back; one parsed as 1.05 gives
  // nothing.
  if (value && !FactorInRange(*value)) return value;
  return std::nullopt;
}

QList<RefusedFactor> RefusedFactors(const SiteSettings& settings) {
  QList<RefusedFactor> refused;
  for (int line : {kGlucanLine, kEndotoxinLine}) {
    const QString& text = settings.lines[size_t(line - 1)];
    // The trimmed text as written is kept for display, not the parsed number.
    if (OutOfRangeFactor(text)) refused.append({line, text.trimmed()});
  }
  for (int i = 0; i < kInstrumentLines; ++i) {
    const QString& text = settings.instrumentFactorLine(i);
    if (OutOfRangeInstrumentFactor(text)) refused.append({kFirstInstrumentLine + i, text.trimmed()});
  }
  return refused;
}

QString RefusedFactorsText(const QList<RefusedFactor>& refused, const QString& settingsPath) {
  // An empty list gives an empty string, and TellRefusedFactors takes that as meaning nothing was
  // refused.
  if (refused.isEmpty()) return {};
  QStringList lines{QStringLiteral("校准系数不在校准范围（%1～%2）内，不能使用：").arg(FormatGeneral(kLowestFactor),
                                                                                   FormatGeneral(kHighestFactor))};
  for (const RefusedFactor& r : refused)
    lines << QStringLiteral("%1 第%2行：%3").arg(QDir::toNativeSeparators(settingsPath)).arg(r.line).arg(r.value);
  return lines.join(QLatin1Char('\n'));
}

bool TellRefusedFactors(const SiteSettings& settings, const QString& settingsPath, Prompter& prompter,
                        const QString& heldBack) {
  const QString text = RefusedFactorsText(RefusedFactors(settings), settingsPath);
  if (text.isEmpty()) return false;
  // The error log gets a single line: the newlines become "; " and the held-back note follows.
  AppendErrorLine(QString(text).replace(QLatin1Char('\n'), QStringLiteral("; ")) + QStringLiteral("; ") + heldBack);
  prompter.error(text + QStringLiteral("\n") + heldBack +
                 QStringLiteral("。请在“仪器校准”中重新校准，或改正该文件后重新启动软件。"));
  return true;
}

}  // namespace tubalyx
