#include "db/AuditTrail.h"

#include <QCryptographicHash>

namespace tubalyx {

namespace {

void AppendField(QByteArray& text, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  text += QByteArray::number(utf8.size());
  text += ':';
  text += utf8;
  text += '\n';
}

}  // namespace

bool CreateAuditTrailTable(Database& db) {
  if (db.hasTable(kAuditTable)) return false;
  db.exec(
      "CREATE TABLE AuditTrail (Sequence INTEGER PRIMARY KEY, AtUtc TEXT NOT NULL, UserName TEXT NOT NULL,"
      " Workstation TEXT NOT NULL, Action TEXT NOT NULL, TableName TEXT NOT NULL, RecordKey TEXT NOT NULL,"
      " Field TEXT NOT NULL, OldValue TEXT NOT NULL, NewValue TEXT NOT NULL, Reason TEXT NOT NULL,"
      " PreviousHash TEXT NOT NULL, Hash TEXT NOT NULL)");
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

QString AuditTimeText(const QDateTime& at) {
  return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QByteArray AuditCanonicalText(const AuditRow& row) {
  QByteArray text;
  AppendField(text, QString::number(row.sequence));
  AppendField(text, row.atUtc);
  const AuditEntry& e = row.entry;
  for (const QString* field : {&e.user, &e.workstation, &e.action, &e.table, &e.recordKey, &e.field, &e.oldValue,
                               &e.newValue, &e.reason})
    AppendField(text, *field);
  AppendField(text, row.previousHash);
  return text;
}

QString AuditRowHash(const AuditRow& row) {
  return QString::fromLatin1(QCryptographicHash::hash(AuditCanonicalText(row), QCryptographicHash::Sha256).toHex());
}

AuditHead ReadAuditHead(Database& db) {
  Statement q = db.prepare("SELECT Sequence, Hash FROM AuditTrail ORDER BY Sequence DESC LIMIT 1");
  if (!q.step()) return {};
  return {q.int64(0), q.text(1)};
}

void AppendAuditRows(Database& db, const std::vector<AuditEntry>& entries) {
  AuditHead head = ReadAuditHead(db);
  Statement insert = db.prepare(
      "INSERT INTO AuditTrail (Sequence, AtUtc, UserName, Workstation, Action, TableName, RecordKey, Field,"
      " OldValue, NewValue, Reason, PreviousHash, Hash) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
  for (const AuditEntry& entry : entries) {
    AuditRow row{head.sequence + 1, AuditTimeText(entry.at), entry, head.hash, {}};
    row.hash = AuditRowHash(row);
    insert.bindAll({row.sequence, row.atUtc, entry.user, entry.workstation, entry.action, entry.table, entry.recordKey,
                    entry.field, entry.oldValue, entry.newValue, entry.reason, row.previousHash, row.hash});
    insert.step();
    insert.reset();
    head = {row.sequence, row.hash};
  }
}

}  // namespace tubalyx
