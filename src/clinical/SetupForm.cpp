/*
 * Keeps the set-up sheet's lots, validity, item, unit and parallel count in step as the user loads
 * curves and picks lots and items. loadCurves builds the two lot lists from the stored curves and
 * selects the last lot of each. A lot choice clears the item and the lot field, so the user must
 * pick an item again, and chooseItem then copies the matching lot and validity. Every lot change
 * goes through setLot, which filters the kit's curves and lets the parallel count follow them.
 */
#include "clinical/SetupForm.h"

#include "clinical/ReagentLots.h"

namespace tubalyx {

void SetupForm::loadCurves(QList<CliniExamStdRow> curves) {
  curves_ = std::move(curves);
  const ReagentLotLists lists = CollectReagentLots(curves_);
  lipoLots_ = lists.lipo;
  glucanLots_ = lists.glucan;
  lipoLot = lipoLots_.isEmpty() ? QString() : lipoLots_.last();
  glucanLot = glucanLots_.isEmpty() ? QString() : glucanLots_.last();
  lipoValidity = lipoLot.isEmpty() ? QString() : LipoLotValidity(lipoLot);
  glucanValidity = glucanLot.isEmpty() ? QString() : GlucanLotValidity(glucanLot);
  // Re-applies the lot already on the sheet to the new curves, so kitCurves_ and the parallel
  // count come from the fresh list.
  setLot(fields.lot);
}

void SetupForm::chooseLipoLot(const QString& lot) {
  lipoLot = lot;
  lipoValidity = LipoLotValidity(lot);
  fields.item.clear();
  // The lot field stays empty until chooseItem copies this lot back in.
  setLot(QString());
}

void SetupForm::chooseGlucanLot(const QString& lot) {
  glucanLot = lot;
  glucanValidity = GlucanLotValidity(lot);
  fields.item.clear();
  setLot(QString());
}

void SetupForm::chooseItem(const QString& item, const QString& rememberedGlucanKind) {
  fields.item = item;
  // Any other item text changes only fields.item; validity, unit and lot keep their values.
  if (item == kGlucanItem) {
    fields.validity = glucanValidity;
    unitLabel = QStringLiteral("pg/mL");
    fields.sampleKind = rememberedGlucanKind;
    setLot(glucanLot);
  } else if (item == kEndotoxinItem) {
    fields.validity = lipoValidity;
    unitLabel = QStringLiteral("EU/mL");
    // Serum is switched to plasma for the endotoxin item, while any other kind is kept; the glucan
    // item takes the remembered kind instead.
    if (fields.sampleKind == QStringLiteral("血清")) fields.sampleKind = QStringLiteral("血浆");
    setLot(lipoLot);
  }
}

void SetupForm::setLot(const QString& lot) {
  fields.lot = lot;
  kitCurves_ = CurvesOfKit(curves_, lot);
  setParallel(ParallelCountForKit(kitCurves_));
}

// The batch's last sample number follows the parallel count only when the count changes, so a
// number the user typed survives choosing an item or a lot.
void SetupForm::setParallel(int count) {
  // Every count other than 1, including 0, is read as 2.
  const int parallel = count == 1 ? 1 : 2;
  if (parallel == fields.parallel) return;
  fields.parallel = parallel;
  // Example: with 32 wells, a change to 2 sets the end to 16 and a change to 1 sets it to 32;
  // integer division drops an odd well.
  batch.last = wellCount_ / fields.parallel;
}

void SetupForm::nameEdited(const QString& name) {
  fields.name = name;
  fields.sampleState.clear();
  fields.diagnosis.clear();
}

void SetupForm::setWellCount(int wells) {
  wellCount_ = wells;
  // Halves the well count whatever the parallel count is, and does not update fields.parallel.
  batch.last = wells / 2;
}

}  // namespace tubalyx
