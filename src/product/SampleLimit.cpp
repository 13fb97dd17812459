/*
 * Keeps the per-sample limits in a vector, matched by trimmed name and lot, with at most one entry
 * per sample. Limit units convert to and from text through their position in one fixed list. A
 * typed limit is parsed into three outcomes: a positive limit, removal (0) or rejection (no
 * value).
 */
#include "product/SampleLimit.h"

#include <algorithm>

#include "kinetics/NumberText.h"

namespace tubalyx {

namespace {

bool SameSample(const SampleLimit& limit, const QString& name, const QString& lot) {
  // Stored names and lots are trimmed when set, so trimming the arguments makes surrounding spaces
  // irrelevant to a match.
  return limit.name == name.trimmed() && limit.lot == lot.trimmed();
}

}  // namespace

const QStringList& LimitUnitTexts() {
  static const QStringList texts = {QStringLiteral("EU/mL"), QStringLiteral("EU/mg"), QStringLiteral("EU/unit")};
  return texts;
}

// The enum value is the list index. An index outside the list gives an empty string.
QString LimitUnitText(LimitUnit unit) { return LimitUnitTexts().value(int(unit)); }

std::optional<LimitUnit> LimitUnitOf(const QString& text) {
  // The trimmed text must equal a list entry exactly, case included, and its position becomes the
  // unit.
  const qsizetype at = LimitUnitTexts().indexOf(text.trimmed());
  if (at < 0) return std::nullopt;
  return LimitUnit(at);
}

std::optional<SampleLimit> SampleLimits::find(const QString& name, const QString& lot) const {
  const auto it = std::find_if(limits_.begin(), limits_.end(),
                               [&](const SampleLimit& l) { return SameSample(l, name, lot); });
  if (it == limits_.end()) return std::nullopt;
  return *it;
}

void SampleLimits::set(const SampleLimit& limit) {
  // The old entry is erased first, so setting a limit replaces it. A value of 0 or less, or NaN,
  // then leaves the sample with no limit.
  std::erase_if(limits_, [&](const SampleLimit& l) { return SameSample(l, limit.name, limit.lot); });
  if (!(limit.value > 0)) return;
  SampleLimit kept = limit;
  kept.name = limit.name.trimmed();
  kept.lot = limit.lot.trimmed();
  limits_.push_back(kept);
}

QString LimitValueText(double value) { return FormatGeneral(value); }

std::optional<double> TypedLimitValue(const QString& typed) {
  const QString text = typed.trimmed();
  // An empty text gives 0, meaning the limit is removed, which is distinct from the no value
  // returned for invalid text.
  if (text.isEmpty()) return 0.0;
  const std::optional<double> value = ParseDecimal(text);
  // Text that is not a number, or a number of 0 or less, is rejected as no value.
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

}  // namespace tubalyx
