#pragma once
// Verifies a hash-chained table (the audit trail, the operation log) row by row and names the
// first row that breaks it and how. With the head recorded in the other file (each file keeps
// the other chain's last sequence number and hash at every change), a chain that is shorter
// than that head — its tail cut off, or the whole file swapped for an older copy — or that
// differs at it — rewritten with fresh hashes — is caught too.
#include <QString>
#include <QStringList>
#include <optional>

#include "base/HashChain.h"
#include "db/Sqlite.h"

namespace tubalyx {

// Where a chain lives: the sequence column first, then the hashed fields in hashing order.
struct ChainTable {
  QString table;
  QString label;       // "审计追踪", "操作日志": how the user is told
  QString recordedIn;  // the file that records this chain's head: "操作日志", "结果数据库"
  QString sequenceColumn;
  QStringList fieldColumns;
  QString previousColumn;
  QString hashColumn;
  // Sequence numbers were given without gaps from the first row (the audit trail); a table
  // chained after the fact (an older operation log) may have gaps of its own history.
  bool contiguous = true;
};

enum class ChainBreak {
  None,
  Changed,    // a row's fields no longer give its hash
  Missing,    // rows absent from the middle (sequence gap, or a predecessor that is not the original)
  Reordered,  // a row stands at another place than it was written at
  Truncated,  // the chain ends before the head recorded in the other file
  Diverged,   // the row at the recorded head is not the recorded one: rewritten or another copy
};

struct ChainCheck {
  ChainBreak kind = ChainBreak::None;
  qint64 rows = 0;
  qint64 firstBadSequence = 0;
  QString description;  // for the user and error.txt; empty when the chain holds
  ChainHead head;       // of the chain as read
  bool ok() const { return kind == ChainBreak::None; }
};

ChainCheck VerifyHashChain(Database& db, const ChainTable& table,
                           const std::optional<ChainHead>& recordedHead = std::nullopt);

// The last row of a chained table.
ChainHead ReadChainHead(Database& db, const ChainTable& table);

}  // namespace tubalyx
