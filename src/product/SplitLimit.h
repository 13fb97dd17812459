#pragma once
// How far the onsets of replicate tubes may lie apart before a run warns of it: the
// laboratory's limit on the replicate onset CV, as the criteria set in force holds it (10 %
// unless the laboratory has set its own), so a pair warned of during the run is one the
// run's verdict would fault at its end.
#include <QString>
#include <optional>

#include "product/ProductItem.h"

namespace tubalyx {

class DataPaths;

// `chosenSetId` as the site settings name it; with an item, the set that judges that item,
// else the chosen set itself.
double ReplicateSplitLimit(const DataPaths& paths, const QString& chosenSetId, std::optional<ProductItem> item);

}  // namespace tubalyx
