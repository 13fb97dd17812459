#pragma once
// The audit rows of a results database, oldest first, as the texts a test compares:
// action | table | record | field | old | new | reason (who and when are checked on their own).
#include <QStringList>
#include <algorithm>

#include "db/AuditQuery.h"

inline QStringList StoredAuditRows(tubalyx::Database& db) {
  std::vector<tubalyx::AuditRecord> records = tubalyx::QueryAudit(db, {});
  std::reverse(records.begin(), records.end());
  QStringList rows;
  for (const tubalyx::AuditRecord& r : records) {
    const tubalyx::AuditEntry& e = r.entry;
    rows << QStringList{e.action, e.table, e.recordKey, e.field, e.oldValue, e.newValue, e.reason}.join(" | ");
  }
  return rows;
}

// Makes every later audit row fail to be written, as a full disk or a damaged trail would.
inline void BreakAuditTrail(tubalyx::Database& db) {
  db.exec("CREATE TEMP TRIGGER FailAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'disk full'); END");
}
