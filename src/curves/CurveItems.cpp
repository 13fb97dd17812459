/*
 * Derives a clinical item from the decoded text of a lot code, and checks item texts against the
 * glucan and endotoxin items.
 */
#include "curves/CurveItems.h"

#include "kinetics/Scramblers.h"

namespace tubalyx {

QString DecodedLot(const QString& lotCode) {
  QString decoded;
  DecodeLot(lotCode, {}, decoded);
  return decoded;
}

QString ItemOfLotCode(const QString& lotCode) {
  const QString decoded = DecodedLot(lotCode);
  // BG is tested first, so a decoded lot holding both markers reads as glucan.
  if (decoded.contains(QLatin1String("BG"))) return kGlucanItem;
  if (decoded.contains(QLatin1String("LPS"))) return kEndotoxinItem;
  return {};
}

bool IsClinicalItem(const QString& item) {
  return item.contains(QStringLiteral("葡聚糖")) || item.contains(kEndotoxinItem);
}

}  // namespace tubalyx
