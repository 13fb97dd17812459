#pragma once
// The test head of a product run as typed: each field becomes a "#"-ended field of the run's
// raw-data file, a column of its TestHeadList row and a line of its curve files. A "#" inside
// a field would move every later field of the head (operator "QA#2" would read back as reagent
// lot "2"), a line break would split the line, and a character GBK cannot hold would differ
// between the file and the row. So each field is checked where it is typed and again when
// the run starts, with the message every typed field of the program gives.
#include <QString>

#include "product/ProductRun.h"

namespace tubalyx {

inline constexpr int kHeadFieldLength = 200;
// What the raw-data file puts between the fields of a record.
inline const QString kHeadSeparators = QStringLiteral("#");

// The head fields in the window's order, with their captions for messages.
enum class HeadBoxField { Operator = 0, ReagentLot, StandardLot, WaterLot, Sensitivity, RoomTemp };
QString HeadFieldCaption(HeadBoxField field);

// Empty when `typed` (a key's text or a whole field) may stand in the field; else the message.
QString HeadTextProblem(HeadBoxField field, const QString& typed);

// Removes invisible marks from the six fields in place and checks them. Empty when the run
// may start; else the message for the first field refused.
QString CheckProductHead(ProductRunSetup& setup);

}  // namespace tubalyx
