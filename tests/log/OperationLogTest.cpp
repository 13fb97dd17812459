/*
 * Checks the operation log, an SQLite file encrypted with a 12-byte key whose entries keep date
 * and operator and come back newest first after reopening. AddLogEntry must never throw: with no
 * log installed, or with the database locked, the entry goes to the error text log instead. Logs
 * without chain columns are chained when opened. After that, verify names an edited row and, given
 * a head kept elsewhere, detects rows removed from the end.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "db/Sqlite.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {
const QDateTime kMorning(QDate(2017, 5, 3), QTime(9, 41, 7));
}

TEST(OperationLog, FileIsEncryptedAndReadableOnlyWithTheKey) {
  TempDataFolder folder;
  const QString path = folder.paths().logDatabase();
  {
    OperationLog log(path);
    log.add("", "进入软件！");
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Neither the SQLite header nor the UTF-8 text of the entry may appear in the file's bytes.
  EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
  EXPECT_FALSE(bytes.contains(QString("进入软件").toUtf8()));

  Database plain(path, Database::Mode::ReadOnly);
  // Opening succeeds without a key; the failure only shows when verifyReadable touches the data.
  EXPECT_THROW(plain.verifyReadable(), SqliteError);
  Database otherKey(path, Database::Mode::ReadOnly, QByteArray("other-key-12"));
  EXPECT_THROW(otherKey.verifyReadable(), SqliteError);

  Database keyed(path, Database::Mode::ReadOnly, OperationLog::keyBytes());
  EXPECT_EQ(keyed.scalar("SELECT Log FROM LogList").toString(), "进入软件！");
  EXPECT_EQ(OperationLog::keyBytes().size(), 12);
}

TEST(OperationLog, OpeningWithTheWrongKeyThrowsAClearError) {
  TempDataFolder folder;
  const QString path = folder.paths().logDatabase();
  {
    // Creates a log under a different key, which OperationLog must refuse to open.
    Database other(path, Database::Mode::ReadWriteCreate, "not our key");
    other.exec("CREATE TABLE LogList (id integer primary key autoincrement)");
  }
  try {
    OperationLog log(path);
    FAIL() << "opened a log with another key";
  } catch (const SqliteError& e) {
    // The error text names the file path, so the message shows which log is affected.
    EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
  }
}

TEST(OperationLog, EntriesCarryDateAndOperatorNewestFirstAcrossReopening) {
  TempDataFolder folder;
  const QString path = folder.paths().logDatabase();
  ManualClock clock(kMorning);
  {
    OperationLog log(path, clock);
    log.add("", "进入软件！");
    // 61 s after the first entry, 09:41:07 becomes 09:42:08.
    clock.advanceMs(61 * 1000);
    log.add("TEVO", "点击临床检查！");
  }
  OperationLog reopened(path, clock);
  // The third entry gets whatever time the clock reads when add runs.
  clock.set(QDateTime(QDate(2017, 12, 31), QTime(23, 5, 3)));
  reopened.add("TEVO", "点击数据采集！");

  const QList<LogEntry> entries = reopened.entriesNewestFirst();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].assayDate, "2017-12-31 23:05:03");
  EXPECT_EQ(entries[0].text, "点击数据采集！");
  EXPECT_EQ(entries[1].assayDate, "2017-05-03 09:42:08");
  EXPECT_EQ(entries[1].operatorName, "TEVO");
  EXPECT_EQ(entries[2].assayDate, "2017-05-03 09:41:07");
  // An empty operator is stored and read back as empty.
  EXPECT_EQ(entries[2].operatorName, "");
  EXPECT_GT(entries[0].id, entries[1].id);
}

TEST(OperationLog, AddLogEntryNeverThrowsAndFallsBackToTheErrorLog) {
  TempDataFolder folder;
  ManualClock clock(kMorning);
  ConfigureTextLogs(folder.paths().databaseFolder(), &clock);

  // With no log installed, AddLogEntry writes to the error text log.
  InstallOperationLog(nullptr);
  AddLogEntry("TEVO", "点击采集！");
  {
    OperationLog log(folder.paths().logDatabase(), clock);
    InstallOperationLog(&log);
    AddLogEntry("TEVO", "点击采集停止！");
    // While a log is installed, the entry goes to the database and not to the error log, which
    // therefore ends with only two lines.
    EXPECT_EQ(log.entriesNewestFirst().value(0).text, "点击采集停止！");
    // Another program holds the log: the write waits, fails, and the run goes on.
    Database holder(folder.paths().logDatabase(), Database::Mode::ReadWrite, OperationLog::keyBytes());
    // BEGIN EXCLUSIVE keeps every other connection from writing until the ROLLBACK.
    holder.exec("BEGIN EXCLUSIVE");
    AddLogEntry("TEVO", "采集时间到！");
    holder.exec("ROLLBACK");
    // Uninstalled before the log goes out of scope, so the installed pointer never refers to a
    // destroyed log.
    InstallOperationLog(nullptr);
  }
  const QStringList lines = NarrowText::readLines(folder.paths().errorLog());
  // Restored before the assertions, so a failing ASSERT cannot leave the text logs pointed at the
  // temporary folder.
  ConfigureTextLogs("DataBaseFiles");
  ASSERT_EQ(lines.size(), 2);
  // Each fallback line carries the clock stamp and an operation-log marker before the entry text.
  EXPECT_TRUE(lines[0].startsWith("17-05-03-09:41:07操作日志")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains("点击采集！"));
  EXPECT_TRUE(lines[1].contains("采集时间到！"));
}

// A log of an older release (no chain columns, a gap in its ids) is chained once when opened;
// from then on an edited entry is named, and a log cut short is caught by the head kept elsewhere.
TEST(OperationLog, EntriesAreChainedFromAnOlderLogsFirstRow) {
  TempDataFolder folder;
  const QString path = folder.paths().logDatabase();
  {
    Database older(path, Database::Mode::ReadWriteCreate, OperationLog::keyBytes());
    older.exec("CREATE TABLE LogList (id integer primary key autoincrement,AssayDate CHARACTER(100),"
               "Operator CHARACTER(50),Log CHARACTER(255))");
    // Rows with ids 1 and 3 leave a gap that chaining must keep.
    older.exec("INSERT INTO LogList VALUES (1, '2017-05-03 09:41:07', 'TEVO', '进入软件！'),"
               " (3, '2017-05-03 09:42:00', 'TEVO', '退出软件！')");
  }
  ManualClock clock(kMorning);
  OperationLog log(path, clock);
  log.add("TEVO", "点击数据采集！");
  const ChainHead head = log.head();
  // The new row takes id 4, and the head sequence follows that id rather than the row count of 3.
  EXPECT_EQ(head.sequence, 4);
  EXPECT_TRUE(log.verify(head).ok()) << log.verify(head).description.toStdString();

  Database editor(path, Database::Mode::ReadWrite, OperationLog::keyBytes());
  // Changing a row's operator outside the log breaks the chain at that row.
  editor.run("UPDATE LogList SET Operator = '刘工' WHERE id = 3");
  const ChainCheck edited = log.verify();
  EXPECT_EQ(edited.kind, ChainBreak::Changed);
  EXPECT_EQ(edited.description, "操作日志第3行已被修改");
  // Rows 3 and 4 are removed; checked against the head kept at sequence 4, the shortened log reads
  // as Truncated.
  editor.run("DELETE FROM LogList WHERE id >= 3");
  EXPECT_EQ(log.verify(head).kind, ChainBreak::Truncated);
}
