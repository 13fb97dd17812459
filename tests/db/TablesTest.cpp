/*
 * Exercises the table helpers of the results database: users, curve sets in CliniExamStd and
 * result rows in CliniExamList. Each test starts its own ResultsDatabase in a temporary folder,
 * and the helpers work through the fixture's db(). The tests check the order rows load in and what
 * each change returns. They check that quotes and LIKE wildcards in values are kept as plain text,
 * that a curve set goes in whole or not at all, and that the index on 送检日期 can serve a selection
 * by test-time prefix.
 */
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "db/CliniExamListTable.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"
#include "db/UserTable.h"

using namespace tubalyx;

namespace {
class TablesTest : public ::testing::Test {
 protected:
  // start() must run before any helper reaches db(). A started database already holds one user,
  // the "TEVO" row that the first test finds ahead of the two it adds.
  void SetUp() override { results.start(); }
  Database& db() { return results.db(); }

  TempDataFolder folder;
  // Members are built in declaration order, so folder exists before its paths are handed to
  // results.
  ResultsDatabase results{folder.paths()};
};

// Every field but lot and threshold is fixed, so a test can check that each field reads back.
CliniExamStdRow curve(const QString& lot, const QString& threshold) {
  CliniExamStdRow row;
  row.date = "2017-05-03";
  row.operatorName = "TEVO";
  row.lot = lot;
  row.item = "脂多糖";
  row.a = "0.123";
  row.threshold = threshold;
  row.kitLot = "K0501";
  return row;
}
}  // namespace

TEST_F(TablesTest, UsersInTableOrderWithPasswordChangesAndDeletion) {
  const qint64 nurse = AddUser(db(), "护士甲", "0042", false);
  AddUser(db(), "Admin2", "pw", true);
  // The quotes must come back exactly as given, stored as a value and not read as SQL.
  ASSERT_TRUE(ChangeUserPassword(db(), nurse, "x' OR '1'='1"));

  QList<UserRow> users = LoadUsers(db());
  ASSERT_EQ(users.size(), 3);
  EXPECT_EQ(users[0].name, "TEVO");
  EXPECT_EQ(users[1].password, "x' OR '1'='1");
  EXPECT_FALSE(users[1].isAdmin);
  EXPECT_TRUE(users[2].isAdmin);

  // After deletion, both change calls on that id return false because no row matches.
  EXPECT_TRUE(DeleteUser(db(), users[0].id));
  EXPECT_FALSE(ChangeUserPassword(db(), users[0].id, "new"));  // no other row is touched
  EXPECT_FALSE(ChangeUser(db(), users[0].id, std::nullopt, true));
  ASSERT_TRUE(ChangeUser(db(), nurse, std::nullopt, true));  // the right alone, the password kept
  users = LoadUsers(db());
  // With "TEVO" gone, the nurse is users[0].
  ASSERT_EQ(users.size(), 2);
  EXPECT_EQ(users[0].password, "x' OR '1'='1");
  EXPECT_TRUE(users[0].isAdmin);
  ASSERT_TRUE(ChangeUser(db(), nurse, QString("h"), false));
  EXPECT_EQ(LoadUsers(db()).value(0).password, "h");
  EXPECT_FALSE(LoadUsers(db()).value(0).isAdmin);
}

TEST_F(TablesTest, CurvesAreInsertedAsASetAndDeletedByLot) {
  QList<CliniExamStdRow> set = {curve("00370F2423232022", "BZ###"), curve("00370F2423232022", "CZ###")};
  InsertCliniExamStd(db(), set);
  QList<CliniExamStdRow> other = {curve("1705", "D")};
  InsertCliniExamStd(db(), other);
  // The new ids are written back into the passed lists, and the later row of a set gets the higher
  // id.
  EXPECT_GT(set[1].stdId, set[0].stdId);

  QList<CliniExamStdRow> rows = LoadCliniExamStd(db());
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].threshold, "CZ###");
  EXPECT_EQ(rows[1].kitLot, "K0501");
  EXPECT_EQ(rows[1].a, "0.123");

  // Deletion by lot returns the number of rows removed: both rows of the first set.
  EXPECT_EQ(DeleteCliniExamStdLot(db(), "00370F2423232022"), 2);
  rows = LoadCliniExamStd(db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].lot, "1705");

  // A set that fails part-way leaves nothing behind.
  db().exec("CREATE TRIGGER refuse BEFORE INSERT ON CliniExamStd WHEN NEW.达限值 = 'bad'"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The trigger aborts only the second insert. The first row of the set must be undone as well, so
  // the count stays at 1.
  QList<CliniExamStdRow> broken = {curve("X", "ok"), curve("X", "bad")};
  EXPECT_THROW(InsertCliniExamStd(db(), broken), SqliteError);
  EXPECT_EQ(LoadCliniExamStd(db()).size(), 1);
}

TEST_F(TablesTest, ResultsAreFilteredByBoundValues) {
  InsertCliniExamList(db(), {{"姓名", "张三"}, {"送检日期", "2017-05-03"}, {"实测值", "0.25"}});
  InsertCliniExamList(db(), {{"姓名", "O'Brien"}, {"送检日期", "2017-05-04"}});
  const qint64 third = InsertCliniExamList(db(), {{"姓名", "张三丰"}, {"送检日期", "2017-06-01"}});

  using Match = CliniExamListFilter::Match;
  EXPECT_EQ(LoadCliniExamList(db(), {{"姓名", "O'Brien"}}).size(), 1);
  EXPECT_EQ(LoadCliniExamList(db(), {{"姓名", "x' OR '1'='1"}}).size(), 0);
  // "%张三%" matches both 张三 and 张三丰. Adding the date pattern below keeps only the May row.
  EXPECT_EQ(LoadCliniExamList(db(), {{"姓名", "%张三%", Match::Like}}).size(), 2);
  EXPECT_EQ(LoadCliniExamList(db(), {{"姓名", "张三%", Match::Like}, {"送检日期", "2017-05%", Match::Like}}).size(), 1);

  // A loaded row carries every column. Columns never written read "", and Clini_ID reads as the
  // text "1" for the first insert.
  const CliniExamListRow row = LoadCliniExamList(db(), {{"姓名", "张三"}}).value(0);
  EXPECT_EQ(row["实测值"], "0.25");
  EXPECT_EQ(row["仪器序列号"], "");
  EXPECT_EQ(row["Clini_ID"], "1");

  ASSERT_TRUE(UpdateCliniExamList(db(), third, {{"实测值", "1.5"}, {"诊断", "正常"}}));
  EXPECT_EQ(LoadCliniExamList(db(), {{"Clini_ID", QString::number(third)}}).value(0)["诊断"], "正常");
  EXPECT_TRUE(DeleteCliniExamList(db(), third));
  EXPECT_EQ(LoadCliniExamList(db()).size(), 2);

  // Column names in an insert or a filter must be real columns; any other name throws SqliteError.
  EXPECT_THROW(InsertCliniExamList(db(), {{"姓名; DROP TABLE UserList", "x"}}), SqliteError);
  EXPECT_THROW(LoadCliniExamList(db(), {{"NoSuchColumn", "x"}}), SqliteError);
}

// The analysis window selects one run by the prefix of its test time: a time holding "%", "_"
// or a quote must select its own rows only, and the index must serve the selection.
TEST_F(TablesTest, TestTimePrefixSelectsExactlyItsRun) {
  // The empty time gets id 6 and is not selected by any prefix here.
  const QStringList times = {"2017-05-12_10:23:45", "2017-05-12_10%23", "2017-05-12_10_23", "2017-05-12_10'23",
                             "2017-05-12_10:23:45@1", ""};
  for (const QString& time : times) InsertCliniExamList(db(), {{"送检日期", time}, {"姓名", time}});
  InsertCliniExamList(db(), {{"送检日期", "2017-05-12_10:23:45"}, {"姓名", "second"}});

  using Match = CliniExamListFilter::Match;
  const auto selected = [&](const QString& time) {
    QStringList names;
    for (const CliniExamListRow& row : LoadCliniExamList(db(), {{"送检日期", time, Match::Prefix}})) names << row["姓名"];
    return names;
  };
  EXPECT_EQ(selected("2017-05-12_10%23"), QStringList{"2017-05-12_10%23"});
  EXPECT_EQ(selected("2017-05-12_10_23"), QStringList{"2017-05-12_10_23"});
  EXPECT_EQ(selected("2017-05-12_10'23"), QStringList{"2017-05-12_10'23"});
  // The prefix "…10:23:45" selects rows 1, 5 and 7 and none of the rows with "%", "_" or a quote
  // after "10".
  EXPECT_EQ(selected("2017-05-12_10:23:45"), QStringList({"2017-05-12_10:23:45", "2017-05-12_10:23:45@1", "second"}));
  // With true the ids come newest first: 7 ("second"), 5 ("@1"), 1.
  EXPECT_EQ(LoadCliniExamIds(db(), {{"送检日期", "2017-05-12_10:23:45", Match::Prefix}}, true), QList<qint64>({7, 5, 1}));

  // Each distinct time appears once, in descending order, and the empty time is left out. "_"
  // sorts above ":", which sorts above the quote and "%".
  EXPECT_EQ(LoadCliniExamTestTimes(db()),
            QStringList({"2017-05-12_10_23", "2017-05-12_10:23:45@1", "2017-05-12_10:23:45", "2017-05-12_10'23",
                         "2017-05-12_10%23"}));

  // A prefix can be asked as a half-open range. The last column of EXPLAIN QUERY PLAN holds the
  // detail text, which must name the index.
  Statement plan = db().prepare("EXPLAIN QUERY PLAN SELECT Clini_ID FROM CliniExamList WHERE \"送检日期\" >= ?1 AND "
                                "\"送检日期\" < ?2");
  QString detail;
  while (plan.step()) detail += plan.text(plan.columnCount() - 1);
  EXPECT_TRUE(detail.contains("CliniExamList_送检日期")) << detail.toStdString();
}

