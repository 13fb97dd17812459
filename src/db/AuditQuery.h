#pragma once
// Reading the audit trail back: the rows a filter picks (the trail window) and the history of
// one record (the analysis windows). Times are stored in UTC and returned as UTC QDateTimes;
// showing them in local time is the caller's part.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/AuditTrail.h"
#include "db/Sqlite.h"

namespace tubalyx {

struct AuditRecord {
  qint64 sequence = 0;
  AuditEntry entry;  // entry.at in UTC
};

struct AuditFilter {
  QDateTime from;        // inclusive; invalid: no lower bound
  QDateTime to;          // exclusive; invalid: no upper bound
  QString user;          // exact; empty: every user
  QString action;        // exact; empty: every action
  QString recordText;    // part of the record key; empty: every record
  int limit = 10000;     // the newest rows first, at most this many
};

// The rows the filter picks, newest first (by time, rows of one instant by sequence number).
std::vector<AuditRecord> QueryAudit(Database& db, const AuditFilter& filter);

// How the database reads the rows for `filter` (its query plan, one step a line): the check that
// a filter stays on an index as the trail grows.
QString ExplainAuditQuery(Database& db, const AuditFilter& filter);

// Every user named in the trail, in text order: what the trail window offers to filter by.
QStringList AuditUsers(Database& db);

// The indexes that keep a filter by time, by user and time, or by action and time quick on a
// trail of millions of rows; false when they are already there.
bool CreateAuditFilterIndexes(Database& db);

// How a row reads in the trail window, the history panes and the printed trail: the column
// captions, and a row's texts in that order with its time in the machine's local time.
QStringList AuditColumnCaptions();
QStringList AuditColumnTexts(const AuditRecord& record);

// Every row about one record of one table, oldest first.
std::vector<AuditRecord> AuditHistory(Database& db, const QString& table, const QString& recordKey);
// Every row, of any table, whose key is `recordKey` or continues it after a blank (a run's own
// rows and those of its samples and tubes), oldest first; found through the key's index.
std::vector<AuditRecord> AuditHistoryUnder(Database& db, const QString& recordKey);

}  // namespace tubalyx
