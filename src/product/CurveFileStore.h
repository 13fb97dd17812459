#pragma once
// The "存储" function of the product analysis: ask where to save the run's own curve (folder
// Std, the proposed name), confirm replacing an existing file, write it.
#include <QString>
#include <vector>

#include "product/CurveFile.h"

namespace tubalyx {

class Prompter;

// True when the file was written. Cancelling, declining to replace and write failures are
// told through `prompter` with the established texts.
bool StoreCurveFile(Prompter& prompter, const QString& standardFolder, const QString& reagentLot,
                    const QString& standardLot, const CurveFileHead& head,
                    const StandardCurve& curve, const std::vector<StandardPointText>& points);

}  // namespace tubalyx
