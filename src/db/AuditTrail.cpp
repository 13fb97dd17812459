/*
 * Builds and reads the audit trail kept in the AuditTrail table: the table with its indexes and
 * guard triggers, the rows of one change, and the appending of rows each chained by hash to the
 * one before. AppendAuditRows reads the stored head, writes rows whose sequence numbers follow it,
 * and after the caller's transaction commits passes the new head to the single listener set
 * through SetAuditHeadListener. Stored times are the UTC text of AuditTimeText, and that text is
 * also what the hash covers.
 */
#include "db/AuditTrail.h"

#include <QSysInfo>

namespace tubalyx {

namespace {

// A function-local static, so it exists from first use whatever the order of static
// initialisation; it is looked up again at commit time, so the listener set at that moment is the
// one told.
std::function<void(const ChainHead&)>& AuditHeadListener() {
  static std::function<void(const ChainHead&)> listener;
  return listener;
}

}  // namespace

void SetAuditHeadListener(std::function<void(const ChainHead&)> listener) { AuditHeadListener() = std::move(listener); }

// The data columns are listed in the order in which AppendAuditRows builds a row's hashed fields,
// after Sequence.
const ChainTable& AuditChainTable() {
  static const ChainTable table{"AuditTrail",
                                "审计追踪",
                                "操作日志",
                                "Sequence",
                                {"AtUtc", "UserName", "Workstation", "Action", "TableName", "RecordKey", "Field",
                                 "OldValue", "NewValue", "Reason"},
                                "PreviousHash",
                                "Hash"};
  return table;
}

bool CreateAuditTrailTable(Database& db) {
  // An existing table is left as it is, so its indexes and triggers are not checked or added
  // again.
  if (db.hasTable(AuditChainTable().table)) return false;
  db.exec(
      "CREATE TABLE AuditTrail (Sequence INTEGER PRIMARY KEY, AtUtc TEXT NOT NULL, UserName TEXT NOT NULL,"
      " Workstation TEXT NOT NULL, Action TEXT NOT NULL, TableName TEXT NOT NULL, RecordKey TEXT NOT NULL,"
      " Field TEXT NOT NULL, OldValue TEXT NOT NULL, NewValue TEXT NOT NULL, Reason TEXT NOT NULL,"
      " PreviousHash TEXT NOT NULL, Hash TEXT NOT NULL)");
  // Time filters can use this index because the fixed-width UTC text of AuditTimeText sorts in
  // time order for four-digit years.
  db.exec("CREATE INDEX AuditTrail_AtUtc ON AuditTrail (AtUtc)");
  db.exec("CREATE INDEX AuditTrail_RecordKey ON AuditTrail (RecordKey)");
  // Stops mistakes, not a determined user: the hash chain is what makes tampering visible.
  db.exec(
      "CREATE TRIGGER AuditTrail_NoUpdate BEFORE UPDATE ON AuditTrail"
      " BEGIN SELECT RAISE(ABORT, 'audit trail rows cannot be changed'); END");
  db.exec(
      "CREATE TRIGGER AuditTrail_NoDelete BEFORE DELETE ON AuditTrail"
      " BEGIN SELECT RAISE(ABORT, 'audit trail rows cannot be deleted'); END");
  return true;
}

QString AuditActor::ThisWorkstation() { return QSysInfo::machineHostName(); }

AuditEntry AuditRow(const AuditActor& actor, const QString& action, const QString& table, const QString& recordKey,
                    const QString& field, const QString& oldValue, const QString& newValue) {
  return {actor.at, actor.user, actor.workstation, action, table, recordKey, field, oldValue, newValue, actor.reason};
}

std::vector<AuditEntry> FieldChangeRows(const AuditActor& actor, const QString& action, const QString& table,
                                        const QString& recordKey, const QMap<QString, QString>& before,
                                        const QMap<QString, QString>& after) {
  // The union of both maps' field names, sorted. For example, before {A:1, B:2} and after {B:3,
  // C:4} give A from 1 to empty, B from 2 to 3, and C from empty to 4.
  QStringList fields = before.keys() + after.keys();
  fields.removeDuplicates();
  fields.sort();
  std::vector<AuditEntry> rows;
  for (const QString& field : fields) {
    const bool wasThere = before.contains(field);
    const bool isThere = after.contains(field);
    // A field missing on one side always gives a row, even when the side that has it holds an
    // empty text; QMap::value returns an empty text for the missing side.
    if (wasThere && isThere && before.value(field) == after.value(field)) continue;
    rows.push_back(AuditRow(actor, action, table, recordKey, field, before.value(field), after.value(field)));
  }
  return rows;
}

// Converting to UTC first makes one instant give one text whatever its time zone, which keeps both
// the hash and the text order of AtUtc stable.
QString AuditTimeText(const QDateTime& at) { return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }

ChainHead ReadAuditHead(Database& db) { return ReadChainHead(db, AuditChainTable()); }

ChainCheck VerifyAuditChain(Database& db, const std::optional<ChainHead>& recordedHead) {
  return VerifyHashChain(db, AuditChainTable(), recordedHead);
}

void AppendAuditRows(Database& db, const std::vector<AuditEntry>& entries) {
  // Rows written on their own could be committed without the change they describe.
  if (!db.inTransaction()) throw SqliteError("审计追踪只能在修改结果的同一事务中写入", SQLITE_MISUSE);
  // The head is read inside the caller's transaction. For example, head {41, h} gives the first
  // entry Sequence 42 and PreviousHash h.
  ChainHead head = ReadAuditHead(db);
  Statement insert = db.prepare(
      "INSERT INTO AuditTrail (Sequence, AtUtc, UserName, Workstation, Action, TableName, RecordKey, Field,"
      " OldValue, NewValue, Reason, PreviousHash, Hash) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
  for (const AuditEntry& e : entries) {
    const qint64 sequence = head.sequence + 1;
    // The hashed list starts with the sequence as text, followed by ten texts. The bound values
    // replace that first item with the integer sequence, then add the previous hash and the new
    // hash, giving thirteen values for ?1 to ?13.
    const QStringList fields{QString::number(sequence), AuditTimeText(e.at), e.user, e.workstation, e.action,
                             e.table, e.recordKey, e.field, e.oldValue, e.newValue, e.reason};
    const QString hash = ChainHash(fields, head.hash);
    QVariantList values;
    values << sequence;
    for (int i = 1; i < fields.size(); ++i) values << fields[i];
    values << head.hash << hash;
    insert.bindAll(values);
    insert.step();
    insert.reset();
    // Moving the head makes the next entry chain to this one, so the entries of one call form an
    // unbroken run.
    head = {sequence, hash};
  }
  // Registered even when entries is empty, in which case it carries the unchanged head.
  db.afterCommit([head] {
    if (AuditHeadListener()) AuditHeadListener()(head);
  });
}

}  // namespace tubalyx
