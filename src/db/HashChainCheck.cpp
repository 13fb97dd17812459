/*
 * Walks a hash-chained table in sequence order and stops at the first row that breaks the chain.
 * For each row it recomputes the hash from the row's fields and its predecessor hash. ChainReader
 * builds every query from the ChainTable's quoted names. A hash mismatch goes to JudgeMismatch,
 * which tells a moved row from a changed one. Only a chain read through intact is compared with
 * the recorded head by JudgeAgainstRecordedHead. ReadChainHead gives the last row alone, without
 * checking it.
 */
#include "db/HashChainCheck.h"

namespace tubalyx {

namespace {

struct ChainRow {
  qint64 sequence = 0;
  QStringList fields;  // the sequence first
  QString previousHash;
  QString hash;
};

class ChainReader {
 public:
  ChainReader(Database& db, const ChainTable& table) : db_(db), t_(table) {}

  Statement rowsInOrder() {
    return db_.prepare("SELECT " + quoteName(t_.sequenceColumn) + columnList() + ", " + quoteName(t_.previousColumn) +
                       ", " + quoteName(t_.hashColumn) + " FROM " + quoteName(t_.table) + " ORDER BY " +
                       quoteName(t_.sequenceColumn));
  }
  ChainRow read(Statement& q) const {
    ChainRow row;
    row.sequence = q.int64(0);
    // The sequence is selected first and is also hashed, so the field count is the hashed columns
    // plus one. The previous hash and the stored hash follow at the next two indexes.
    const int fields = static_cast<int>(t_.fieldColumns.size()) + 1;
    for (int i = 0; i < fields; ++i) row.fields << q.text(i);
    row.previousHash = q.text(fields);
    row.hash = q.text(fields + 1);
    return row;
  }
  // The sequence of the row with this hash; 0 when none has it.
  qint64 sequenceOf(const QString& hash) {
    return db_.scalar("SELECT " + quoteName(t_.sequenceColumn) + " FROM " + quoteName(t_.table) + " WHERE " +
                          quoteName(t_.hashColumn) + " = ?1",
                      {hash})
        .toLongLong();
  }
  QString hashAt(qint64 sequence) {
    return db_.scalar("SELECT " + quoteName(t_.hashColumn) + " FROM " + quoteName(t_.table) + " WHERE " +
                          quoteName(t_.sequenceColumn) + " = ?1",
                      {sequence})
        .toString();
  }
  const ChainTable& table() const { return t_; }

 private:
  QString columnList() const {
    QString list;
    for (const QString& column : t_.fieldColumns) list += ", " + quoteName(column);
    return list;
  }
  Database& db_;
  const ChainTable& t_;
};

ChainCheck Broken(ChainBreak kind, qint64 sequence, const QString& description, qint64 rows) {
  ChainCheck check;
  check.kind = kind;
  check.firstBadSequence = sequence;
  check.description = description;
  check.rows = rows;
  return check;
}

// A row that does not give its stored hash: moved (it gives it at the place after the row whose
// hash it names as its predecessor) or changed.
ChainCheck JudgeMismatch(ChainReader& reader, const ChainRow& row, qint64 rows) {
  const QString& label = reader.table().label;
  qint64 before = -1;  // the row written just before it, when that row is still there
  // A predecessor of the genesis hash means the row was written first, at place 1. An unknown
  // predecessor leaves before at -1, and the row can then only be judged changed.
  if (row.previousHash == kChainGenesisHash)
    before = 0;
  else if (const qint64 found = reader.sequenceOf(row.previousHash); found > 0)
    before = found;
  // This runs only when the predecessor's place does not explain the row's own, so the row is
  // rehashed with the sequence it would have had. Example: row 7 names row 3's hash, so its fields
  // are hashed with "4", and a match means it was written as row 4.
  if (before >= 0 && before + 1 != row.sequence) {
    QStringList moved = row.fields;
    moved[0] = QString::number(before + 1);
    if (ChainHash(moved, row.previousHash) == row.hash)
      return Broken(ChainBreak::Reordered, row.sequence,
                    QStringLiteral("%1第%2行被移动（原为第%3行）").arg(label).arg(row.sequence).arg(before + 1), rows);
  }
  return Broken(ChainBreak::Changed, row.sequence, QStringLiteral("%1第%2行已被修改").arg(label).arg(row.sequence),
                rows);
}

ChainCheck JudgeAgainstRecordedHead(ChainReader& reader, const ChainCheck& chain, const ChainHead& recorded) {
  const ChainTable& t = reader.table();
  // This is reached only with an intact chain. Example: with a recorded head of 120 and a chain
  // read to 100, row 101 is reported as the first bad one.
  if (recorded.sequence > chain.head.sequence)
    return Broken(ChainBreak::Truncated, chain.head.sequence + 1,
                  QStringLiteral("%1在第%2行后被截断或换成较早的副本（%3记录到第%4行）")
                      .arg(t.label)
                      .arg(chain.head.sequence)
                      .arg(t.recordedIn)
                      .arg(recorded.sequence),
                  chain.rows);
  // A recorded sequence of 0 has no row to compare with.
  if (recorded.sequence > 0 && reader.hashAt(recorded.sequence) != recorded.hash)
    return Broken(ChainBreak::Diverged, recorded.sequence,
                  QStringLiteral("%1第%2行与%3记录的不同（被重写或换成另一副本）")
                      .arg(t.label)
                      .arg(recorded.sequence)
                      .arg(t.recordedIn),
                  chain.rows);
  return chain;
}

}  // namespace

ChainCheck VerifyHashChain(Database& db, const ChainTable& table, const std::optional<ChainHead>& recordedHead) {
  ChainReader reader(db, table);
  Statement q = reader.rowsInOrder();
  ChainCheck chain;
  while (q.step()) {
    const ChainRow row = reader.read(q);
    const qint64 expected = chain.head.sequence + 1;
    // With gaps refused, a jump past the expected sequence is reported as the range between them:
    // expected 5 but read 8 names rows 5 to 7.
    if (table.contiguous && row.sequence != expected)
      return Broken(ChainBreak::Missing, expected,
                    QStringLiteral("%1第%2至%3行缺失").arg(table.label).arg(expected).arg(row.sequence - 1),
                    chain.rows);
    // The hash is checked before the link, so a row carried to another place goes to JudgeMismatch
    // instead of being reported as a gap.
    if (ChainHash(row.fields, row.previousHash) != row.hash) return JudgeMismatch(reader, row, chain.rows);
    // A row whose own hash holds but whose predecessor is not the row read just before it marks
    // rows removed or inserted in between. In a table that allows gaps, this is the only way
    // missing rows show.
    if (row.previousHash != chain.head.hash)
      return Broken(ChainBreak::Missing, row.sequence,
                    QStringLiteral("%1第%2行之前有行缺失或被插入").arg(table.label).arg(row.sequence), chain.rows);
    chain.head = {row.sequence, row.hash};
    ++chain.rows;
  }
  return recordedHead ? JudgeAgainstRecordedHead(reader, chain, *recordedHead) : chain;
}

ChainHead ReadChainHead(Database& db, const ChainTable& table) {
  Statement q = db.prepare("SELECT " + quoteName(table.sequenceColumn) + ", " + quoteName(table.hashColumn) + " FROM " +
                           quoteName(table.table) + " ORDER BY " + quoteName(table.sequenceColumn) + " DESC LIMIT 1");
  // An empty table gives a default ChainHead.
  if (!q.step()) return {};
  return {q.int64(0), q.text(1)};
}

}  // namespace tubalyx
