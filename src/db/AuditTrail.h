#pragma once
// The audit trail of the results database: one row per change to a stored result or to what
// decides one (who, when in UTC, where, what, old and new value, why). Rows are only ever
// appended — the database refuses updates and deletions — and each carries a SHA-256 over a
// canonical text of its fields and the previous row's hash, so any later edit, removal or
// reordering breaks the chain where it happened.
//
// AppendAuditRows() runs inside the caller's transaction, the one that makes the change: a
// change without its audit rows, or audit rows without their change, cannot be committed.
#include <QDateTime>
#include <QString>
#include <vector>

#include "db/Sqlite.h"

namespace tubalyx {

inline const QString kAuditTable = QStringLiteral("AuditTrail");
// The hash before the first row.
inline const QString kAuditGenesisHash = QString(64, QLatin1Char('0'));

struct AuditEntry {
  QDateTime at;  // converted to UTC when stored
  QString user;
  QString workstation;  // host name
  QString action;       // "存储结果", "修改记录", "删除记录", "重新计算", ...
  QString table;
  QString recordKey;    // run and sample identity a person can read
  QString field;
  QString oldValue;
  QString newValue;
  QString reason;
};

struct AuditRow {
  qint64 sequence = 0;
  QString atUtc;  // ISO 8601 with "Z", milliseconds
  AuditEntry entry;
  QString previousHash;
  QString hash;
};

// Creates the table and the triggers that refuse updates and deletions; false when present.
bool CreateAuditTrailTable(Database& db);

// Appends the entries in order, chained to the last stored row. Must be called inside an open
// Transaction of `db`; throws SqliteError when a row cannot be written (the caller's
// transaction then rolls back the change with it).
void AppendAuditRows(Database& db, const std::vector<AuditEntry>& entries);

// "2026-12-13T02:30:00.000Z" whatever the machine's time zone and locale.
QString AuditTimeText(const QDateTime& at);

// The canonical text a row's hash is taken over: every field length-prefixed in a fixed order,
// then the previous hash; no locale, no time zone.
QByteArray AuditCanonicalText(const AuditRow& row);
QString AuditRowHash(const AuditRow& row);

// The last row's sequence number and hash (0 and the genesis hash for an empty trail).
struct AuditHead {
  qint64 sequence = 0;
  QString hash = kAuditGenesisHash;
};
AuditHead ReadAuditHead(Database& db);

}  // namespace tubalyx
