/*
 * Checks the audit trail's hash chain in sequence order. Each row must carry the next sequence
 * number, give its stored hash again, and name the previous row's hash; the first row that fails
 * is returned with the kind of break and the count of rows that passed. A row that fails the hash
 * test is told apart as moved or changed by looking up the row it names as its predecessor. When a
 * head was recorded elsewhere, the intact chain is then compared against it.
 */
#include "db/AuditChainCheck.h"

namespace tubalyx {

namespace {

AuditCheck Broken(AuditBreak kind, qint64 sequence, const QString& description, qint64 rows) {
  AuditCheck check;
  check.kind = kind;
  check.firstBadSequence = sequence;
  check.description = description;
  check.rows = rows;
  return check;
}

AuditRow ReadRow(Statement& q) {
  AuditRow row;
  row.sequence = q.int64(0);
  row.atUtc = q.text(1);
  row.entry = {{}, q.text(2), q.text(3), q.text(4), q.text(5), q.text(6), q.text(7), q.text(8), q.text(9), q.text(10)};
  row.previousHash = q.text(11);
  row.hash = q.text(12);
  return row;
}

// A row whose own fields are intact but that was written after the row whose hash it names
// as its predecessor: its original place, or 0 when that predecessor is nowhere.
qint64 OriginalPlace(Database& db, const AuditRow& row) {
  // The genesis hash can only be named by the first row.
  if (row.previousHash == kAuditGenesisHash) return 1;
  // The predecessor is found by its hash, and the row's original place is the one right after it.
  const QVariant before = db.scalar("SELECT Sequence FROM AuditTrail WHERE Hash = ?1", {row.previousHash});
  return before.isValid() ? before.toLongLong() + 1 : 0;
}

// A row that does not give its stored hash: moved (it gives it at its original place) or changed.
AuditCheck JudgeMismatch(Database& db, const AuditRow& row, qint64 rows) {
  AuditRow moved = row;
  moved.sequence = OriginalPlace(db, row);
  // Example: the row at 7 names the hash of row 3. If it hashes to its stored value when
  // renumbered as 4, it is reported as moved from 4 rather than changed.
  if (moved.sequence > 0 && moved.sequence != row.sequence && AuditRowHash(moved) == row.hash)
    return Broken(AuditBreak::Reordered, row.sequence,
                  QStringLiteral("审计追踪第%1行被移动（原为第%2行）").arg(row.sequence).arg(moved.sequence), rows);
  return Broken(AuditBreak::Changed, row.sequence, QStringLiteral("审计追踪第%1行已被修改").arg(row.sequence), rows);
}

AuditCheck JudgeAgainstRecordedHead(Database& db, const AuditCheck& chain, const AuditHead& recorded) {
  // The recorded head lies beyond the last row read, so the break starts right after that row.
  if (recorded.sequence > chain.head.sequence)
    return Broken(AuditBreak::Truncated, chain.head.sequence + 1,
                  QStringLiteral("审计追踪在第%1行后被截断或换成较早的副本（操作日志记录到第%2行）")
                      .arg(chain.head.sequence)
                      .arg(recorded.sequence),
                  chain.rows);
  // A recorded sequence of 0 means no head was recorded, so the chain's own result stands.
  if (recorded.sequence == 0) return chain;
  const QVariant hash = db.scalar("SELECT Hash FROM AuditTrail WHERE Sequence = ?1", {recorded.sequence});
  // A missing row at the recorded sequence gives an empty hash, which also counts as divergence.
  if (hash.toString() != recorded.hash)
    return Broken(AuditBreak::Diverged, recorded.sequence,
                  QStringLiteral("审计追踪第%1行与操作日志记录的不同（被重写或换成另一副本）").arg(recorded.sequence),
                  chain.rows);
  return chain;
}

}  // namespace

AuditCheck VerifyAuditChain(Database& db, const std::optional<AuditHead>& recordedHead) {
  Statement q = db.prepare(
      "SELECT Sequence, AtUtc, UserName, Workstation, Action, TableName, RecordKey, Field, OldValue, NewValue,"
      " Reason, PreviousHash, Hash FROM AuditTrail ORDER BY Sequence");
  AuditCheck chain;
  while (q.step()) {
    const AuditRow row = ReadRow(q);
    const qint64 expected = chain.head.sequence + 1;
    if (row.sequence != expected)
      return Broken(AuditBreak::Missing, expected,
                    QStringLiteral("审计追踪第%1至%2行缺失").arg(expected).arg(row.sequence - 1), chain.rows);
    // The hash is checked before the link, so a row whose own fields were altered is reported as
    // changed or moved, not as a gap.
    if (AuditRowHash(row) != row.hash) return JudgeMismatch(db, row, chain.rows);
    if (row.previousHash != chain.head.hash)
      return Broken(AuditBreak::Missing, row.sequence,
                    QStringLiteral("审计追踪第%1行之前有行缺失或被插入").arg(row.sequence), chain.rows);
    chain.head = {row.sequence, row.hash};
    ++chain.rows;
  }
  return recordedHead ? JudgeAgainstRecordedHead(db, chain, *recordedHead) : chain;
}

}  // namespace tubalyx
