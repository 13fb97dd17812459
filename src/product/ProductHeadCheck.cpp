/*
 * Gives each head field of the run window its caption and checks typed text through the program's
 * common input check, with the 200-character limit and "#" as the separator. CheckProductHead
 * cleans the six setup fields in window order and stops at the first one refused.
 */
#include "product/ProductHeadCheck.h"

#include <utility>

#include "base/InputText.h"

namespace tubalyx {

QString HeadFieldCaption(HeadBoxField field) {
  // Indexed by HeadBoxField's value, so this order must stay the enum's order; a new field needs
  // its caption here in the same place.
  static const char* const kCaptions[] = {"检验师", "试剂批号", "标准品批号", "BET水批号", "检测灵敏度", "室温"};
  return QString::fromUtf8(kCaptions[static_cast<int>(field)]);
}

QString HeadTextProblem(HeadBoxField field, const QString& typed) {
  return InputTextProblem(HeadFieldCaption(field), typed, kHeadFieldLength, kHeadSeparators);
}

QString CheckProductHead(ProductRunSetup& setup) {
  const std::pair<HeadBoxField, QString*> fields[] = {
      {HeadBoxField::Operator, &setup.operatorName}, {HeadBoxField::ReagentLot, &setup.reagentLot},
      {HeadBoxField::StandardLot, &setup.standardLot}, {HeadBoxField::WaterLot, &setup.waterLot},
      {HeadBoxField::Sensitivity, &setup.sensitivity}, {HeadBoxField::RoomTemp, &setup.roomTemp}};
  // Each field's cleaned text is written back before its check, so the fields before a refused one
  // keep their stripped form.
  for (const auto& [field, text] : fields) {
    *text = WithoutInvisibleMarks(*text);
    const QString problem = HeadTextProblem(field, *text);
    if (!problem.isEmpty()) return problem;
  }
  return QString();
}

}  // namespace tubalyx
