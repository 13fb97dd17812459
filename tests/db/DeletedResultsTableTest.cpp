/*
 * Tests deleting a results row together with remembering its key and writing its audit row, all or
 * nothing. A trigger refusing the DeletedResults insert, or one refusing the audit insert, must
 * leave the row in place and its key unrecorded. Successful deletions are listed per data file by
 * DeletedRecordKeys, and each writes one audit row. A database without the table gets it once at
 * its next start.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "db/CliniExamListTable.h"
#include "db/DeletedResultsTable.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

// Both rows point to this data file, so their deleted keys are listed under it together.
const QString kFile = "\\Clini\\201705\\2017-05-12_102345.dat";

// The values hold an id and an empty 备注. The audit row below shows only "姓名=甲", so the id and
// empty fields are left out of the old value.
DeletedResult Deletion(const QString& key) {
  return {kFile, key, "TEVO", "2017-05-12T02:30:00Z", DeletedValues({{"Clini_ID", "7"}, {"姓名", "甲"}, {"备注", ""}}),
          "管5 记录号7", "重复录入"};
}

// The row goes and its key is kept, or neither: a deletion that could not be remembered would
// come back at the next start as a result the crash lost.
TEST(DeletedResultsTable, TheRowGoesOnlyWithItsDeletionRemembered) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  Database& db = database.db();
  const qint64 first = InsertCliniExamList(db, {{"姓名", "甲"}, {"DataFilePath", kFile}});
  const qint64 second = InsertCliniExamList(db, {{"姓名", "乙"}, {"DataFilePath", kFile}});

  db.exec("CREATE TRIGGER fail BEFORE INSERT ON DeletedResults BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The refused key insert makes the whole deletion throw: both rows remain, and no key is
  // recorded.
  EXPECT_THROW(DeleteCliniExamResult(db, first, Deletion("甲key")), SqliteError);
  EXPECT_EQ(LoadCliniExamList(db).size(), 2);
  EXPECT_TRUE(DeletedRecordKeys(db, kFile).isEmpty());

  db.exec("DROP TRIGGER fail");
  EXPECT_TRUE(DeleteCliniExamResult(db, first, Deletion("甲key")));
  // Deleting an id that is already gone returns false and records no second key, as the count of 2
  // below confirms.
  EXPECT_FALSE(DeleteCliniExamResult(db, first, Deletion("甲key")));  // gone already: nothing more kept
  EXPECT_TRUE(DeleteCliniExamResult(db, second, Deletion("乙key")));
  EXPECT_EQ(DeletedRecordKeys(db, kFile), (QSet<QString>{"甲key", "乙key"}));
  EXPECT_TRUE(DeletedRecordKeys(db, "\\Clini\\201705\\other.dat").isEmpty());
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DeletedResults").toInt(), 2);

  // Each deletion has its audit row, written with it; one that cannot be audited is not made.
  const auto audited = db.scalar("SELECT GROUP_CONCAT(Action || '|' || UserName || '|' || AtUtc || '|' || RecordKey || '|'"
                                 " || OldValue || '|' || NewValue || '|' || Reason, '/') FROM AuditTrail").toString();
  // The stored time gains milliseconds and the new value is empty. Both deletions have identical
  // details, so the two rows match.
  const QString row = "删除结果|TEVO|2017-05-12T02:30:00.000Z|管5 记录号7|姓名=甲||重复录入";
  EXPECT_EQ(audited, row + "/" + row);
  const qint64 third = InsertCliniExamList(db, {{"姓名", "丙"}, {"DataFilePath", kFile}});
  db.exec("CREATE TEMP TRIGGER failAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // With the audit insert refused, the deletion throws: the third row is the one left, and its key
  // is not recorded.
  EXPECT_THROW(DeleteCliniExamResult(db, third, Deletion("丙key")), SqliteError);
  EXPECT_EQ(LoadCliniExamList(db).size(), 1);
  EXPECT_FALSE(DeletedRecordKeys(db, kFile).contains("丙key"));
}

TEST(DeletedResultsTable, AnOlderDatabaseGetsTheTableOnce) {
  TempDataFolder folder;
  {
    ResultsDatabase database(folder.paths());
    database.start();
    database.db().exec("DROP TABLE DeletedResults");
  }
  ResultsDatabase older(folder.paths());
  // The first start after the table was dropped reports adding it, and the following start reports
  // no step.
  EXPECT_TRUE(older.start().upgradeSteps.contains("DeletedResults: table added"));
  ResultsDatabase again(folder.paths());
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
}

}  // namespace
