/*
 * Checks that StoreRunResults keeps run verdicts with a run's results: once per test date, and all
 * or nothing together with the results and their audit rows. StoredVerdicts must read the verdicts
 * back in the order given. Verdicts builds a two-row set under one criteria set name, while kRun
 * and kActor fix the run and the recording user. Two tests start from a database whose RunVerdicts
 * table was dropped or has an older layout without StoreReason. They expect the upgrade step
 * exactly once, and older rows to read back with an empty store reason.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "db/ResultsDatabase.h"
#include "db/RunVerdictTable.h"

using namespace tubalyx;

namespace {

const QString kDate = "2017-05-03_09:41:07";

// The second row's reason is the parameter, so a test can put quotes or SQL text into it; the last
// member is left default.
StoredRunVerdicts Verdicts(const QString& reason = "|r| = 0.9990") {
  return {"药典协调标准",
          {{"总体结论", "", "", "符合", "各项均符合"}, {"标准曲线", "r = -0.9990", "|r| ≥ 0.980", "符合", reason}},
          {}};
}

const ProductRunIdentity kRun{"\\Instr\\201705\\2017-05-03_094107.dat", kDate};
const AuditActor kActor{"TEVO", {}, QDateTime(QDate(2017, 5, 3), QTime(2, 0), Qt::UTC)};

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
  ASSERT_TRUE(StoreRunResults(db, kRun, {Sample("样品A")}, Verdicts("'); DROP TABLE RunVerdicts; --"), kActor));
  const StoredRunVerdicts stored = StoredVerdicts(db, kDate);
  EXPECT_EQ(stored.criteriaSet, "药典协调标准");
  ASSERT_EQ(stored.rows.size(), 2);
  EXPECT_EQ(stored.rows[0].criterion, "总体结论");
  EXPECT_EQ(stored.rows[1].reason, "'); DROP TABLE RunVerdicts; --");
  EXPECT_EQ(StoredResults(db, kDate).size(), 1);

  // Stored already: nothing is added to either table.
  EXPECT_FALSE(StoreRunResults(db, kRun, {Sample("样品B")}, Verdicts(), kActor));
  EXPECT_EQ(StoredVerdicts(db, kDate).rows.size(), 2);
  EXPECT_EQ(StoredResults(db, kDate).size(), 1);
}

TEST(RunVerdictTable, AFailedVerdictWriteLeavesNoResultsEither) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  Database& db = database.db();
  // The trigger refuses only the second verdict row, after the result and first verdict are
  // written. Nothing may remain in results, verdicts or the trail.
  db.exec("CREATE TRIGGER fail BEFORE INSERT ON RunVerdicts WHEN NEW.Criterion = '标准曲线' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(StoreRunResults(db, kRun, {Sample("样品A")}, Verdicts(), kActor), SqliteError);
  EXPECT_TRUE(StoredResults(db, kDate).isEmpty());
  EXPECT_TRUE(StoredVerdicts(db, kDate).rows.isEmpty());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM AuditTrail").toInt(), 0);
}

TEST(RunVerdictTable, AnOlderDatabaseGetsTheTableOnce) {
  TempDataFolder folder;
  {
    ResultsDatabase database(folder.paths());
    database.start();
    // Dropping the table makes this file look like one made before RunVerdicts existed.
    database.db().exec("DROP TABLE RunVerdicts");
  }
  ResultsDatabase older(folder.paths());
  EXPECT_TRUE(older.start().upgradeSteps.contains("RunVerdicts: table added"));
  ASSERT_TRUE(StoreRunResults(older.db(), kRun, {Sample("样品A")}, Verdicts(), kActor));
  ResultsDatabase again(folder.paths());
  // A further start runs no upgrade steps and keeps the rows already stored.
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
  EXPECT_EQ(StoredVerdicts(again.db(), kDate).rows.size(), 2);
}

// A table of the release before the store reason: its rows read as stored without one, and
// the runs stored after the upgrade keep theirs, with each sample's limit.
TEST(RunVerdictTable, AnOlderTableGetsTheStoreReasonAndOlderRowsReadWithoutOne) {
  TempDataFolder folder;
  {
    ResultsDatabase database(folder.paths());
    database.start();
    Database& db = database.db();
    db.exec("DROP TABLE RunVerdicts");
    // Recreates the table without StoreReason and adds one 2017-04-20 row, as the earlier release
    // would have left it.
    db.exec(
        "CREATE TABLE RunVerdicts (Verdict_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " AssayDate TEXT NOT NULL DEFAULT '', CriteriaSet TEXT NOT NULL DEFAULT '', Position INTEGER NOT NULL,"
        " Criterion TEXT NOT NULL DEFAULT '', Measured TEXT NOT NULL DEFAULT '', LimitText TEXT NOT NULL DEFAULT '',"
        " Verdict TEXT NOT NULL DEFAULT '', Reason TEXT NOT NULL DEFAULT '')");
    db.exec("INSERT INTO RunVerdicts (AssayDate, CriteriaSet, Position, Criterion, Verdict)"
            " VALUES ('2017-04-20_08:00:00', '药典协调标准', 0, '总体结论', '不符合')");
  }
  ResultsDatabase older(folder.paths());
  EXPECT_TRUE(older.start().upgradeSteps.contains("RunVerdicts: StoreReason added"));
  Database& db = older.db();
  const StoredRunVerdicts before = StoredVerdicts(db, "2017-04-20_08:00:00");
  ASSERT_EQ(before.rows.size(), 1);
  // The added column gives the old row an empty reason.
  EXPECT_EQ(before.storeReason, "");

  StoredRunVerdicts failed = Verdicts();
  failed.rows[0].verdict = "不符合";
  failed.storeReason = "偏差已调查，同意入库";
  InstruReportRow sample = Sample("样品A");
  sample.endotoxinLimit = "0.25";
  sample.limitUnit = "EU/mL";
  // A failed verdict stored with a reason, and a sample carrying a limit and unit, must come back
  // as written.
  ASSERT_TRUE(StoreRunResults(db, kRun, {sample}, failed, kActor));
  EXPECT_EQ(StoredVerdicts(db, kDate).storeReason, "偏差已调查，同意入库");
  const InstruReportRow kept = StoredResults(db, kDate).value(0);
  EXPECT_EQ(kept.endotoxinLimit, "0.25");
  EXPECT_EQ(kept.limitUnit, "EU/mL");
  ResultsDatabase again(folder.paths());
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
}

}  // namespace
