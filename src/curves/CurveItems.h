#pragma once
// The two clinical test items and how a reagent lot tells which one it belongs to.
#include <QString>

#include "kinetics/AssayItems.h"

namespace tubalyx {

// The item of a lot code: glucan when the decoded lot holds "BG", else endotoxin when it holds
// "LPS"; empty when the code does not decode to either.
QString ItemOfLotCode(const QString& lotCode);
// The decoded lot, or empty when the code does not decode.
QString DecodedLot(const QString& lotCode);
// An item text the clinical windows can use (it names glucan or endotoxin).
bool IsClinicalItem(const QString& item);

}  // namespace tubalyx
