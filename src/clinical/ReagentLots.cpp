/*
 * Derives facts from reagent lot texts and the stored standard curves: the distinct lots per
 * assay, the validity month encoded in a lot, the curves of one kit, the tubes per sample and
 * whether a 95 % curve exists. The functions share no state. The list from CurvesOfKit is the
 * input of ParallelCountForKit and KitHas95Curve.
 */
#include "clinical/ReagentLots.h"

#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

QString Unscrambled(const QString& stored) {
  return IsBlockScrambled(stored) ? BlockUnscramble(stored) : stored;
}

void AddOnce(QStringList& list, const QString& lot) {
  if (!list.contains(lot)) list.append(lot);
}

// Reads the two characters at `from`; text that is too short or not a number gives 0.
int LeadingNumber(const QString& text, int from) {
  return ParseInteger(QStringView(text).mid(from, 2)).value_or(0);
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

ReagentLotLists CollectReagentLots(const QList<CliniExamStdRow>& curves) {
  ReagentLotLists lists;
  for (const CliniExamStdRow& row : curves) {
    const QString lot = LotForComparison(row.lot);
    // A lot is listed only when both the item and the decoded lot carry the assay's word. AddOnce
    // keeps the order in which lots are first seen.
    if (row.item.contains(kEndotoxinWord) && lot.contains(QStringLiteral("LPS")))
      AddOnce(lists.lipo, lot);
    if (row.item.contains(QStringLiteral("葡聚糖")) && lot.contains(QStringLiteral("BG")))
      AddOnce(lists.glucan, lot);
  }
  return lists;
}

QString LotValidity(const QString& lot, int prefixLength) {
  const int yy = LeadingNumber(lot, prefixLength);
  const int mm = LeadingNumber(lot, prefixLength + 2);
  // A kit keeps for two years less one month from its month of making.
  int year = yy + 2;
  int month = mm - 1;
  if (mm == 1) {
    year = yy + 1;
    month = 12;
  }
  return QStringLiteral("20") + TwoDigits(year) + QLatin1Char('-') + TwoDigits(month);
}

QList<CliniExamStdRow> CurvesOfKit(const QList<CliniExamStdRow>& curves, const QString& lot) {
  QList<CliniExamStdRow> kit;
  for (const CliniExamStdRow& row : curves)
    if (row.kitLot.startsWith(lot)) kit.append(row);
  return kit;
}

int ParallelCountForKit(const QList<CliniExamStdRow>& kitCurves) {
  if (kitCurves.isEmpty()) return 2;
  const CliniExamStdRow& first = kitCurves.first();
  // No curves, a lot no longer than the plain length, or a scrambled correlation field all mean
  // two tubes.
  if (first.lot.size() <= kPlainLotMaxLength || IsBlockScrambled(first.correlation)) return 2;
  QString marker;
  // An empty marker (a stored "-1" decodes to nothing) occurs in every text: no single-tube kit.
  if (!DecodeLot(first.correlation, {}, marker) || marker.isEmpty()) return 2;
  // One tube only when the unscrambled b field contains the decoded marker.
  return BlockUnscramble(first.b).contains(marker) ? 1 : 2;
}

bool KitHas95Curve(const QList<CliniExamStdRow>& kitCurves, const QString& lot, const QString& item) {
  for (const CliniExamStdRow& row : kitCurves) {
    // A threshold that does not parse counts as 95, and the comparison is exact.
    const double threshold = ParseDecimal(Unscrambled(row.threshold)).value_or(95);
    if (threshold == 95 && LotForComparison(row.lot) == lot && row.item == item) return true;
  }
  return false;
}

}  // namespace tubalyx
