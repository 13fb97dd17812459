#pragma once
// The audit trail as the change-path tests compare it: oldest row first, and a table of
// expected rows matched column by column (values by a part of their text, since they are
// readable summaries rather than fixed formats).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "db/AuditQuery.h"
#include "db/AuditedFileChange.h"
#include "db/ResultsDatabase.h"

inline std::vector<tubalyx::AuditEntry> TrailOldestFirst(tubalyx::Database& db) {
  std::vector<tubalyx::AuditEntry> rows;
  for (const tubalyx::AuditRecord& record : tubalyx::QueryAudit(db, {})) rows.push_back(record.entry);
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// One expected row: action, table and reason exactly; key, old and new value each by a part
// that must occur in them (an empty part asks for an empty value).
struct ExpectedAuditRow {
  QString action, table, keyPart, field, oldPart, newPart, reason;
};

inline void ExpectTrail(tubalyx::Database& db, const std::vector<ExpectedAuditRow>& expected,
                        const QString& user = QStringLiteral("TEVO")) {
  const std::vector<tubalyx::AuditEntry> rows = TrailOldestFirst(db);
  ASSERT_EQ(rows.size(), expected.size());
  auto holds = [](const QString& value, const QString& part) {
    return part.isEmpty() ? value.isEmpty() : value.contains(part);
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const tubalyx::AuditEntry& row = rows[i];
    const ExpectedAuditRow& e = expected[i];
    SCOPED_TRACE(QString("row %1: %2 %3 | %4 | %5").arg(i + 1).arg(row.action, row.recordKey, row.oldValue, row.newValue)
                     .toStdString());
    EXPECT_EQ(row.action, e.action);
    EXPECT_EQ(row.table, e.table);
    EXPECT_TRUE(row.recordKey.contains(e.keyPart));
    EXPECT_EQ(row.field, e.field);
    EXPECT_TRUE(holds(row.oldValue, e.oldPart));
    EXPECT_TRUE(holds(row.newValue, e.newPart));
    EXPECT_EQ(row.reason, e.reason);
    EXPECT_EQ(row.user, user);
  }
}

// A data folder with a real results database that records changes to curve files.
struct AuditedDataFolder {
  AuditedDataFolder() : database(folder.paths()) { database.start(); }
  tubalyx::FileAudit audit() {
    return {database.db(), QStringLiteral("TEVO"), clock, folder.paths().changeReasonsFile()};
  }
  tubalyx::Database& db() { return database.db(); }

  TempDataFolder folder;
  tubalyx::ResultsDatabase database;
  tubalyx::ManualClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
};
