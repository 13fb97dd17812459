#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "db/ResultsDatabase.h"
#include "db/RunVerdictTable.h"

using namespace tubalyx;

namespace {

const QString kDate = "2017-05-03_09:41:07";

StoredRunVerdicts Verdicts(const QString& reason = "|r| = 0.9990") {
  return {"药典协调标准",
          {{"总体结论", "", "", "符合", "各项均符合"}, {"标准曲线", "r = -0.9990", "|r| ≥ 0.980", "符合", reason}}};
}

InstruReportRow Sample(const QString& name) {
  InstruReportRow row;
  row.sampleName = name;
  row.originConc = "2.500";
  return row;
}

TEST(RunVerdictTable, VerdictsAreStoredOnceWithTheRunsResults) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  Database& db = database.db();
  // A reason with quotes and SQL in it is stored as typed.
  ASSERT_TRUE(StoreRunResults(db, kDate, {Sample("样品A")}, Verdicts("'); DROP TABLE RunVerdicts; --")));
  const StoredRunVerdicts stored = StoredVerdicts(db, kDate);
  EXPECT_EQ(stored.criteriaSet, "药典协调标准");
  ASSERT_EQ(stored.rows.size(), 2);
  EXPECT_EQ(stored.rows[0].criterion, "总体结论");
  EXPECT_EQ(stored.rows[1].reason, "'); DROP TABLE RunVerdicts; --");
  EXPECT_EQ(StoredResults(db, kDate).size(), 1);

  // Stored already: nothing is added to either table.
  EXPECT_FALSE(StoreRunResults(db, kDate, {Sample("样品B")}, Verdicts()));
  EXPECT_EQ(StoredVerdicts(db, kDate).rows.size(), 2);
  EXPECT_EQ(StoredResults(db, kDate).size(), 1);
}

TEST(RunVerdictTable, AFailedVerdictWriteLeavesNoResultsEither) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  Database& db = database.db();
  db.exec("CREATE TRIGGER fail BEFORE INSERT ON RunVerdicts WHEN NEW.Criterion = '标准曲线' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(StoreRunResults(db, kDate, {Sample("样品A")}, Verdicts()), SqliteError);
  EXPECT_TRUE(StoredResults(db, kDate).isEmpty());
  EXPECT_TRUE(StoredVerdicts(db, kDate).rows.isEmpty());
}

TEST(RunVerdictTable, AnOlderDatabaseGetsTheTableOnce) {
  TempDataFolder folder;
  {
    ResultsDatabase database(folder.paths());
    database.start();
    database.db().exec("DROP TABLE RunVerdicts");
  }
  ResultsDatabase older(folder.paths());
  EXPECT_TRUE(older.start().upgradeSteps.contains("RunVerdicts: table added"));
  ASSERT_TRUE(StoreRunResults(older.db(), kDate, {Sample("样品A")}, Verdicts()));
  ResultsDatabase again(folder.paths());
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
  EXPECT_EQ(StoredVerdicts(again.db(), kDate).rows.size(), 2);
}

}  // namespace
