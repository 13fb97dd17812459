// The run warnings kept with each run: read back in the order raised, by mode and test time,
// and an older database gets the table once.
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "db/ResultsDatabase.h"
#include "db/RunWarningTable.h"

using namespace tubalyx;

// Four warnings across two modes and two times; the product query for run must return only its
// two, in insertion order.
TEST(RunWarningTable, WarningsComeBackWithTheirRunOnly) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  Database& db = database.db();
  const QString run = "2017-05-03_09:41:07";
  AppendRunWarning(db, kProductRunMode, run, {"阴性对照达限", "7", 900, "阴性对照达限：第7管 890 s"});
  AppendRunWarning(db, kClinicalRunMode, run, {"读数缺失", "1", 500, "读数缺失：第1管"});
  AppendRunWarning(db, kProductRunMode, "2017-05-03_10:00:00", {"曲线异常", "8", 600, "曲线异常：第8管"});
  // A warning that concerns no tube has an empty tube field, which reads back empty.
  AppendRunWarning(db, kProductRunMode, run, {"温度超出37±1℃", "", 380, "温度超出37±1℃：38.6℃，自 310 s 起已超过1分钟"});

  const QList<StoredRunWarning> product = StoredRunWarnings(db, kProductRunMode, run);
  ASSERT_EQ(product.size(), 2);
  EXPECT_EQ(product[0].tubes, "7");
  EXPECT_EQ(product[0].atSeconds, 900);
  EXPECT_EQ(product[1].kind, "温度超出37±1℃");
  EXPECT_TRUE(product[1].tubes.isEmpty());
  ASSERT_EQ(StoredRunWarnings(db, kClinicalRunMode, run).size(), 1);
  // The only warning at the other time is stored under the product mode, so the clinical query
  // finds nothing.
  EXPECT_TRUE(StoredRunWarnings(db, kClinicalRunMode, "2017-05-03_10:00:00").isEmpty());
}

TEST(RunWarningTable, AnOlderDatabaseGetsTheTableOnce) {
  TempDataFolder folder;
  {
    ResultsDatabase database(folder.paths());
    database.start();
    // Dropping the table makes the file look older; the next start adds it back and a further
    // start has nothing to do.
    database.db().exec("DROP TABLE RunWarnings");
  }
  ResultsDatabase older(folder.paths());
  EXPECT_TRUE(older.start().upgradeSteps.contains("RunWarnings: table added"));
  ResultsDatabase again(folder.paths());
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
  EXPECT_TRUE(again.db().hasTable("RunWarnings"));
}
