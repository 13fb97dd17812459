/*
 * Decodes every curve-table row once into an Entry: the threshold as a number, the lot through
 * LotForComparison and the coefficients through StoredNumber. find then scans these entries in
 * table order. A row whose threshold is not a number is noted and dropped. A row with a bad
 * coefficient is kept without a curve, so a lookup that matches it reports Damaged with the stored
 * message.
 */
#include "kinetics/ClinicalCurveSet.h"

#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

QString StoredNumberText(const QString& stored) {
  return IsBlockScrambled(stored) ? BlockUnscramble(stored) : stored;
}

// Only the first failing text is kept in `bad`, so one error line names one text even when several
// fail; `bad` may be null.
std::optional<double> StoredNumber(const QString& stored, QString* bad) {
  const QString text = StoredNumberText(stored);
  const std::optional<double> value = ParseDecimal(text);
  if (!value && bad && bad->isEmpty()) *bad = NotANumberMessage(text);
  return value;
}

}  // namespace

ClinicalCurveSet::ClinicalCurveSet(const std::vector<ClinicalCurveRow>& rows, Diagnostics& diagnostics) {
  entries_.reserve(rows.size());
  for (const ClinicalCurveRow& row : rows) {
    // Empty per row, so each row's error line names only that row's own bad text.
    QString damage;
    const std::optional<double> threshold = StoredNumber(row.threshold, &damage);
    if (!threshold) {
      diagnostics.note(QStringLiteral("CliniExamStd Std_ID=%1 达限值: %2").arg(row.stdId).arg(damage));
      continue;
    }
    Entry entry;
    entry.item = row.item;
    entry.lot = LotForComparison(row.lot);
    entry.threshold = *threshold;
    // Parsed c, b, a in this order, so a bad c is the text that gets named when more than one
    // fails.
    const std::optional<double> c = StoredNumber(row.c, &damage);
    const std::optional<double> b = StoredNumber(row.b, &damage);
    const std::optional<double> a = StoredNumber(row.a, &damage);
    if (a && b && c) {
      // maxConc is only decoded, not parsed, so a range text that is not a number does not damage
      // the row.
      entry.curve = ClinicalCurve{*a, *b, *c, StoredNumberText(row.maxConc)};
    } else {
      entry.damage = QStringLiteral("CliniExamStd Std_ID=%1: %2").arg(row.stdId).arg(damage);
      diagnostics.note(entry.damage);
    }
    entries_.push_back(std::move(entry));
  }
}

CurveLookup ClinicalCurveSet::find(const QString& item, const QString& lot,
                                   double thresholdValue) const {
  for (const Entry& entry : entries_) {
    // The thresholds are compared as doubles, so 94.0 matches 94; item and decoded lot must match
    // character for character.
    if (entry.item != item || entry.lot != lot || entry.threshold != thresholdValue) continue;
    if (!entry.curve) return {CurveLookup::Status::Damaged, {}, entry.damage};
    return {CurveLookup::Status::Found, *entry.curve, {}};
  }
  // Default CurveLookup: NotFound, with an empty curve and no message.
  return {};
}

}  // namespace tubalyx
