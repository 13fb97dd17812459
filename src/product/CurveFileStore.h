#pragma once
// The "存储" function of the product analysis: ask where to save the run's own curve (folder
// Std, the proposed name), confirm replacing an existing file, write it. The written curve is
// recorded in the audit trail in the same step (a replaced file asks a reason first).
#include <QString>
#include <vector>

#include "product/CurveFile.h"

namespace tubalyx {

class Prompter;
struct FileAudit;

// True when the file was written. Cancelling, declining to replace, cancelling the reason and
// write failures are told through `prompter` with the established texts; nothing is written.
bool StoreCurveFile(Prompter& prompter, const FileAudit& audit, const QString& standardFolder,
                    const QString& reagentLot, const QString& standardLot, const CurveFileHead& head,
                    const StandardCurve& curve, const std::vector<StandardPointText>& points);

}  // namespace tubalyx
