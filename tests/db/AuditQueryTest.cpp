// The trail window's filters stay quick on millions of rows because each one is read off an
// index in the order shown: the query plans say so, and a database from before the indexes
// gets them at its next start.
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "db/AuditQuery.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

TEST(AuditQuery, EachFilterReadsItsIndexInTheOrderShownWithoutSorting) {
  TempDataFolder folder;
  ResultsDatabase results(folder.paths());
  results.start();
  const QDateTime from(QDate(2026, 11, 13), QTime(0, 0), Qt::UTC), to(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
  const struct {
    const char* name;
    AuditFilter filter;
    const char* index;
  } cases[] = {
      {"a month", {from, to, {}, {}, {}}, "AuditTrail_AtUtc"},
      {"a month and a user", {from, to, "TEVO", {}, {}}, "AuditTrail_UserName_AtUtc"},
      {"a user", {{}, {}, "TEVO", {}, {}}, "AuditTrail_UserName_AtUtc"},
      {"a month and an action", {from, to, {}, "修改记录", {}}, "AuditTrail_Action_AtUtc"},
      {"a month and part of a record", {from, to, {}, {}, "张三"}, "AuditTrail_AtUtc"},
      {"everything", {}, "AuditTrail_AtUtc"},
  };
  for (const auto& c : cases) {
    const QString plan = ExplainAuditQuery(results.db(), c.filter);
    EXPECT_TRUE(plan.contains(QString("INDEX ") + c.index + " ") || plan.endsWith(QString("INDEX ") + c.index))
        << c.name << ": " << plan.toStdString();
    EXPECT_FALSE(plan.contains("TEMP B-TREE")) << c.name << ": " << plan.toStdString();
  }
}

TEST(AuditQuery, ADatabaseFromBeforeTheFilterIndexesGetsThemOnce) {
  TempDataFolder folder;
  {
    ResultsDatabase first(folder.paths());
    first.start();
    first.db().exec("DROP INDEX AuditTrail_UserName_AtUtc; DROP INDEX AuditTrail_Action_AtUtc");
  }
  ResultsDatabase older(folder.paths());
  EXPECT_TRUE(older.start().upgradeSteps.contains("AuditTrail: filter indexes added"));
  EXPECT_TRUE(ExplainAuditQuery(older.db(), {{}, {}, "TEVO", {}, {}}).contains("AuditTrail_UserName_AtUtc"));
  ResultsDatabase again(folder.paths());
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
}

}  // namespace
