#pragma once
// The audit trail of the results database: one row per change to a stored result or to what
// decides one (who, when in UTC, where, what, old and new value, why). Rows are only ever
// appended — the database refuses updates and deletions — and each is chained to the one before
// by its SHA-256 (base/HashChain.h), so any later edit, removal or reordering shows where it
// happened.
//
// AppendAuditRows() runs inside the caller's transaction, the one that makes the change: a
// change without its audit rows, or audit rows without their change, cannot be committed.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "base/HashChain.h"
#include "db/HashChainCheck.h"
#include "db/Sqlite.h"

namespace tubalyx {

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

// Who makes a change, when and why: what every row of one change shares. `at` comes from the
// program's clock; `workstation` is this machine's host name unless told otherwise.
struct AuditActor {
  QString user;
  QString reason;
  QDateTime at;
  QString workstation = ThisWorkstation();

  static QString ThisWorkstation();
};

// One row of a change by `actor` (actions: db/AuditActions.h).
AuditEntry AuditRow(const AuditActor& actor, const QString& action, const QString& table, const QString& recordKey,
                    const QString& field = {}, const QString& oldValue = {}, const QString& newValue = {});

// One row per field whose value differs between `before` and `after`, in field-name order: a
// field only in `after` is recorded with its new value (creation), one only in `before` with
// its old value (deletion). Nothing when nothing differs.
std::vector<AuditEntry> FieldChangeRows(const AuditActor& actor, const QString& action, const QString& table,
                                        const QString& recordKey, const QMap<QString, QString>& before,
                                        const QMap<QString, QString>& after);

// Where the trail lives and how its rows are hashed.
const ChainTable& AuditChainTable();

// Creates the table and the triggers that refuse updates and deletions; false when present.
bool CreateAuditTrailTable(Database& db);

// Appends the entries in order, chained to the last stored row. Must be called inside an open
// Transaction of `db`; throws SqliteError when a row cannot be written (the caller's
// transaction then rolls back the change with it).
void AppendAuditRows(Database& db, const std::vector<AuditEntry>& entries);

// "2026-12-13T02:30:00.000Z" whatever the machine's time zone and locale.
QString AuditTimeText(const QDateTime& at);

ChainHead ReadAuditHead(Database& db);

// Told the trail's new head after each commit that appended rows (the program records it in
// the operation log, so a results database swapped for an older copy is caught). One listener;
// an empty function removes it.
void SetAuditHeadListener(std::function<void(const ChainHead&)> listener);
ChainCheck VerifyAuditChain(Database& db, const std::optional<ChainHead>& recordedHead = std::nullopt);

}  // namespace tubalyx
