/*
 * Tests the hash-chained audit trail in a results database. Rows are appended inside transactions,
 * and triggers refuse updates and deletes. VerifyAuditChain walks the rows and names the first
 * sequence where a change, a gap or a reordering breaks the chain. Passing it a head read earlier
 * with ReadAuditHead also catches a cut tail or a rewritten chain. The later groups check UTC time
 * text, the per-field change rows and the filtered queries.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <ctime>

#include "TempDataFolder.h"
#include "db/AuditQuery.h"
#include "db/AuditTrail.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

// Builds a deterministic row i: 02:00 UTC plus i seconds, key "…管i", old value "i pg/mL", new
// value "i+1 pg/mL". Entry(10).at to Entry(20).at therefore spans rows 10 to 20.
AuditEntry Entry(int i) {
  return {QDateTime(QDate(2026, 12, 13), QTime(2, 0), Qt::UTC).addSecs(i), "TEVO", "lab-pc-1", "修改记录",
          "CliniExamList", QString("2026-12-13_09:00 管%1").arg(i), "实测值", QString("%1 pg/mL").arg(i),
          QString("%1 pg/mL").arg(i + 1), "录入错误"};
}

// A results database with `rows` audit rows, each written in its own transaction.
class AuditTrailTest : public ::testing::Test {
 protected:
  // Each test starts the database before touching db(), so the trail table and its guard triggers
  // are present.
  void SetUp() override { database_.start(); }
  Database& db() { return database_.db(); }
  // Each row gets its own committed transaction, so append(n) yields sequences 1 to n.
  void append(int rows) {
    for (int i = 0; i < rows; ++i) {
      Transaction t(db());
      AppendAuditRows(db(), {Entry(i)});
      t.commit();
    }
  }
  // What a user with file access and an SQLite shell can do: remove the guard, then edit.
  void tamper(const QString& sql) {
    db().exec("DROP TRIGGER IF EXISTS AuditTrail_NoUpdate; DROP TRIGGER IF EXISTS AuditTrail_NoDelete");
    db().exec(sql);
  }

  TempDataFolder folder_;
  // Declared after folder_, so the folder already exists when its paths are handed to the
  // database.
  ResultsDatabase database_{folder_.paths()};
};

TEST_F(AuditTrailTest, RowsChainAndTheDatabaseRefusesChangesAndDeletions) {
  append(3);
  const ChainCheck check = VerifyAuditChain(db());
  EXPECT_TRUE(check.ok()) << check.description.toStdString();
  EXPECT_EQ(check.rows, 3);
  EXPECT_EQ(check.head.sequence, 3);
  // The first row links to the fixed genesis hash, since it has no predecessor.
  EXPECT_EQ(db().scalar("SELECT PreviousHash FROM AuditTrail WHERE Sequence = 1").toString(), kChainGenesisHash);
  EXPECT_THROW(db().run("UPDATE AuditTrail SET NewValue = '1 pg/mL' WHERE Sequence = 2"), SqliteError);
  EXPECT_THROW(db().run("DELETE FROM AuditTrail WHERE Sequence = 3"), SqliteError);
  // Both refused statements leave the head at row 3.
  EXPECT_EQ(ReadAuditHead(db()).sequence, 3);
}

TEST_F(AuditTrailTest, AChangeWhoseAuditRowCannotBeWrittenIsRefusedWhole) {
  db().exec("CREATE TABLE Results (Value TEXT)");
  // The temporary trigger makes every audit insert abort, as a full disk would.
  db().exec("CREATE TEMP TRIGGER FailAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  try {
    Transaction t(db());
    db().run("INSERT INTO Results VALUES ('988.2')");
    AppendAuditRows(db(), {Entry(0)});
    t.commit();
    // Reached only if the commit went through despite the failing audit insert.
    FAIL() << "the audit row was written";
  } catch (const SqliteError&) {
  }
  // The Results insert shares the transaction with the refused audit row, so it must be undone as
  // well.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Results").toInt(), 0);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM AuditTrail").toInt(), 0);
}

TEST_F(AuditTrailTest, EachWayOfTamperingIsNamedAtTheFirstRowItBreaks) {
  struct Case {
    const char* what;
    QString sql;
    ChainBreak kind;
    qint64 firstBad;
  };
  const Case cases[] = {
      {"a field edited", "UPDATE AuditTrail SET OldValue = '5 pg/mL' WHERE Sequence = 4", ChainBreak::Changed, 4},
      {"a row deleted", "DELETE FROM AuditTrail WHERE Sequence = 3", ChainBreak::Missing, 3},
      {"two rows swapped",
       "UPDATE AuditTrail SET Sequence = -1 WHERE Sequence = 2; UPDATE AuditTrail SET Sequence = 2 WHERE Sequence = 5;"
       " UPDATE AuditTrail SET Sequence = 5 WHERE Sequence = -1",
       ChainBreak::Reordered, 2},
  };
  // Each case gets a fresh database of six rows, so every tampering starts from an intact chain.
  for (const Case& c : cases) {
    TempDataFolder folder;
    ResultsDatabase database(folder.paths());
    database.start();
    for (int i = 0; i < 6; ++i) {
      Transaction t(database.db());
      AppendAuditRows(database.db(), {Entry(i)});
      t.commit();
    }
    database.db().exec("DROP TRIGGER AuditTrail_NoUpdate; DROP TRIGGER AuditTrail_NoDelete");
    database.db().exec(c.sql);
    const ChainCheck check = VerifyAuditChain(database.db());
    EXPECT_EQ(check.kind, c.kind) << c.what << ": " << check.description.toStdString();
    EXPECT_EQ(check.firstBadSequence, c.firstBad) << c.what;
  }
}

// Row 4 is edited and reported as Changed at 4. Row 3 is deleted and reported as Missing at 3.
// Rows 2 and 5 trade sequences through a parked -1 and are reported as Reordered at 2.
TEST_F(AuditTrailTest, ACutTailOrARewrittenChainIsCaughtByTheHeadRecordedElsewhere) {
  append(5);
  const ChainHead recorded = ReadAuditHead(db());
  EXPECT_TRUE(VerifyAuditChain(db(), recorded).ok());

  // Removing rows 4 and 5 leaves rows 1 to 3 still linked, so only the recorded head can show the
  // loss.
  tamper("DELETE FROM AuditTrail WHERE Sequence >= 4");  // the chain itself still holds
  EXPECT_TRUE(VerifyAuditChain(db()).ok());
  const ChainCheck cut = VerifyAuditChain(db(), recorded);
  EXPECT_EQ(cut.kind, ChainBreak::Truncated);
  EXPECT_EQ(cut.firstBadSequence, 4);
  // The description must name row 3 as the last row still present.
  EXPECT_TRUE(cut.description.contains("第3行后")) << cut.description.toStdString();

  // Rows 4 and 5 written again with other values and freshly computed hashes.
  Transaction t(db());
  // The two new rows take sequences 4 and 5 with valid hashes. The chain verifies alone, but no
  // longer matches the recorded head.
  AppendAuditRows(db(), {Entry(40), Entry(50)});
  t.commit();
  EXPECT_TRUE(VerifyAuditChain(db()).ok());
  EXPECT_EQ(VerifyAuditChain(db(), recorded).kind, ChainBreak::Diverged);
}

TEST(AuditTime, StoredInUtcWhateverTheMachinesZone) {
  const QByteArray zone = qgetenv("TZ");
  // The process zone is forced to UTC+8 so the conversion is checked away from UTC. The old value
  // is put back afterwards, since EXPECT does not return early.
  qputenv("TZ", "Asia/Shanghai");
  tzset();
  const QDateTime local(QDate(2026, 12, 13), QTime(10, 0, 0, 250));  // 10:00:00.250 at UTC+8
  // 10:00 at UTC+8 becomes 02:00Z, and the milliseconds are kept.
  EXPECT_EQ(AuditTimeText(local), "2026-12-13T02:00:00.250Z");
  qputenv("TZ", zone);
  tzset();
}

}  // namespace

namespace {

TEST(FieldChangeRows, OneRowPerChangedFieldWithCreationAndRemovalKept) {
  const AuditActor actor{"TEVO", "录入错误", QDateTime(QDate(2026, 12, 13), QTime(2, 0), Qt::UTC), "lab-pc-1"};
  const QMap<QString, QString> before{{"姓名", "张三"}, {"实测值", "85.2"}, {"备注", "溶血"}};
  const QMap<QString, QString> after{{"姓名", "张三"}, {"实测值", "86.0"}, {"科室", "内科"}};
  // 姓名 is unchanged and yields no row. 实测值 changed, 备注 was removed (new value empty) and 科室 was
  // added (old value empty), giving three rows.
  const std::vector<AuditEntry> rows = FieldChangeRows(actor, "修改记录", "CliniExamList", "管3", before, after);
  ASSERT_EQ(rows.size(), 3u);
  struct Expected {
    QString field, oldValue, newValue;
  };
  const Expected expected[] = {{"实测值", "85.2", "86.0"}, {"备注", "溶血", ""}, {"科室", "", "内科"}};
  // The rows are found by field name, so their order is not assumed.
  QStringList fields;
  for (const AuditEntry& row : rows) fields << row.field;
  for (const Expected& e : expected) {
    const auto at = fields.indexOf(e.field);
    ASSERT_GE(at, 0) << e.field.toStdString();
    EXPECT_EQ(rows[at].oldValue, e.oldValue);
    EXPECT_EQ(rows[at].newValue, e.newValue);
    EXPECT_EQ(rows[at].reason, "录入错误");
    EXPECT_EQ(rows[at].workstation, "lab-pc-1");
  }
  // Identical maps produce no rows at all.
  EXPECT_TRUE(FieldChangeRows(actor, "修改记录", "CliniExamList", "管3", before, before).empty());
}

}  // namespace

namespace {

TEST_F(AuditTrailTest, QueriesFilterByTimeUserActionAndPartOfTheKey) {
  append(30);  // Entry(i): one second apart, user TEVO, key "2026-12-13_09:00 管i"
  Transaction t(db());
  AuditEntry other = Entry(100);
  other.user = "ANNA";
  // The % and _ in this key would match anything under a LIKE pattern, so it shows whether the
  // text filter is literal.
  other.recordKey = "100%_管";
  AppendAuditRows(db(), {other});
  t.commit();

  AuditFilter filter;
  filter.from = Entry(10).at;
  filter.to = Entry(20).at;
  filter.user = "TEVO";
  std::vector<AuditRecord> picked = QueryAudit(db(), filter);
  // Rows 10 to 19 come back and row 20 does not: the start is inclusive and the end exclusive.
  ASSERT_EQ(picked.size(), 10u);
  EXPECT_EQ(picked.front().entry.recordKey, Entry(19).recordKey);  // newest first
  EXPECT_EQ(picked.front().entry.at, Entry(19).at);

  AuditFilter byKey;
  // As a pattern this would match all 31 keys; only ANNA's key holds it literally.
  byKey.recordText = "%_";  // taken literally, not as a pattern
  picked = QueryAudit(db(), byKey);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked.front().entry.user, "ANNA");

  // The history of row 3's table and key holds just its one change.
  const std::vector<AuditRecord> history = AuditHistory(db(), "CliniExamList", Entry(3).recordKey);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.front().entry.newValue, Entry(3).newValue);
}

}  // namespace
