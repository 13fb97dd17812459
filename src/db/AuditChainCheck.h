#pragma once
// Verifies the audit trail's hash chain row by row and names the first row that breaks it and
// how. With the head recorded elsewhere (the operation log keeps the trail's last sequence
// number and hash at every change), a trail that is shorter than that head — its tail cut off,
// or the whole file swapped for an older copy — is caught too.
#include <QString>
#include <optional>

#include "db/AuditTrail.h"

namespace tubalyx {

enum class AuditBreak {
  None,
  Changed,    // a row's fields no longer give its hash
  Missing,    // rows absent from the middle (sequence gap, or a predecessor that is not the original)
  Reordered,  // a row stands at another place than it was written at
  Truncated,  // the trail ends before the head recorded elsewhere
  Diverged,   // the row at the recorded head is not the recorded one: rewritten or another copy
};

struct AuditCheck {
  AuditBreak kind = AuditBreak::None;
  qint64 rows = 0;
  qint64 firstBadSequence = 0;
  QString description;  // for the user and error.txt; empty when the chain holds
  AuditHead head;       // of the trail as read
  bool ok() const { return kind == AuditBreak::None; }
};

AuditCheck VerifyAuditChain(Database& db, const std::optional<AuditHead>& recordedHead = std::nullopt);

}  // namespace tubalyx
