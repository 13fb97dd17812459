#pragma once
// The operation log's last head (sequence number and hash), kept in the results database at
// every log entry: a log file swapped for an older copy, or cut short, is caught by it.
#include <optional>

#include "base/HashChain.h"
#include "db/Sqlite.h"

namespace tubalyx {

// Creates the one-row table; false when present.
bool CreateLogHeadTable(Database& db);
void RecordLogHead(Database& db, const ChainHead& head);
std::optional<ChainHead> RecordedLogHead(Database& db);

}  // namespace tubalyx
