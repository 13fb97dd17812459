/*
 * Starts results databases in temporary folders and checks what a start reports and what it leaves
 * on disk. A fresh file gets every table in ResultsTables plus the default administrator, and text
 * columns keep values such as 007 as text. A later start compacts a file with freed space once and
 * runs no upgrade steps. Unusable, foreign, earlier-program or locked files produce a message
 * while their bytes stay unchanged. The helpers read and write raw bytes so each case can spoil a
 * file and compare it before and after the start.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

#include "StartError.h"
#include "TempDataFolder.h"
#include "db/CliniExamListTable.h"
#include "db/PasswordHash.h"
#include "db/ResultsDatabase.h"
#include "db/ResultsSchema.h"
#include "db/UserTable.h"

using namespace tubalyx;

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT failure here only returns from this helper; the calling test carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A started database with `rows` results, closed again.
void makeDatabaseWithRows(const DataPaths& paths, int rows) {
  ResultsDatabase results(paths);
  results.start();
  Transaction transaction(results.db());
  for (int i = 0; i < rows; ++i)
    InsertCliniExamList(results.db(), {{"姓名", QString("病人%1").arg(i)}, {"诊断", QString(200, QChar('x'))}});
  transaction.commit();
}

}  // namespace

TEST(ResultsDatabase, CreatesSevenTablesAndTheDefaultUser) {
  TempDataFolder folder;
  ResultsDatabase results(folder.paths());
  const StartupReport report = results.start();
  EXPECT_TRUE(report.created);
  EXPECT_FALSE(report.compacted);  // nothing free to give back
  // The creation statement leaves out D_Type, the samples' limits, the indexes and the verdict
  // table, which the upgrade adds at the same start.
  EXPECT_EQ(report.upgradeSteps,
            QStringList({"InstruReportData: D_Type added", "InstruReportData: EndotoxinLimit, LimitUnit added",
                         "CliniExamList: index on 送检日期 added", "CliniExamList: report indexes added",
                         "RunVerdicts: table added", "AuditTrail: table added", "AuditTrail: filter indexes added",
                         "LogHead: table added", "DeletedResults: table added", "QcPointNotes: table added",
                         "RunWarnings: table added"}));

  Database& db = results.db();
  // Each table's columns must match ResultsTables in name and order.
  for (const TableDef& table : ResultsTables()) {
    QStringList expected;
    for (const ColumnDef& c : table.columns) expected << c.name;
    EXPECT_EQ(db.columnNames(table.name), expected) << table.name.toStdString();
  }
  const QList<UserRow> users = LoadUsers(db);
  ASSERT_EQ(users.size(), 1);
  EXPECT_EQ(users[0].name, "TEVO");
  // The stored password is a hash that verifies against defaultAdminPassword, which itself is four
  // lowercase letters then four digits.
  EXPECT_TRUE(VerifyPasswordHash(users[0].password, ResultsDatabase::defaultAdminPassword()));
  EXPECT_TRUE(users[0].isAdmin);
  EXPECT_TRUE(QRegularExpression("^[a-z]{4}[0-9]{4}$").match(ResultsDatabase::defaultAdminPassword()).hasMatch());
  EXPECT_FALSE(QFileInfo::exists(folder.paths().resultsDatabase() + ".new"));
}

TEST(ResultsDatabase, TextsStayTextsInEveryTable) {
  TempDataFolder folder;
  ResultsDatabase results(folder.paths());
  results.start();
  Database& db = results.db();
  Transaction transaction(db);
  for (const TableDef& table : ResultsTables()) {
    for (const ColumnDef& column : table.columns) {
      // Key, yes/no and count columns are skipped. Every other column receives 007, which must
      // stay text with its leading zeros rather than become the integer 7.
      if (column.kind == ColumnDef::Kind::Key || column.kind == ColumnDef::Kind::YesNo ||
          column.kind == ColumnDef::Kind::Count)
        continue;
      SCOPED_TRACE((table.name + "." + column.name).toStdString());
      // Emptying the table first leaves one row, so scalar reads back the value just inserted.
      db.run("DELETE FROM " + quoteName(table.name));
      db.run("INSERT INTO " + quoteName(table.name) + " (" + quoteName(column.name) + ") VALUES (?1)", {"007"});
      EXPECT_EQ(db.scalar("SELECT typeof(" + quoteName(column.name) + ") FROM " + quoteName(table.name)), "text");
      EXPECT_EQ(db.scalar("SELECT " + quoteName(column.name) + " FROM " + quoteName(table.name)), "007");
    }
  }
}

TEST(ResultsDatabase, SecondStartCompactsAndChangesNothing) {
  TempDataFolder folder;
  makeDatabaseWithRows(folder.paths(), 2000);
  {
    ResultsDatabase results(folder.paths());
    results.start();
    // Deleting all but ten of the 2000 rows leaves free pages for the next start to give back.
    results.db().run("DELETE FROM CliniExamList WHERE Clini_ID > 10");
  }
  const qint64 before = QFileInfo(folder.paths().resultsDatabase()).size();
  ResultsDatabase results(folder.paths());
  const StartupReport report = results.start();
  EXPECT_FALSE(report.created);
  EXPECT_TRUE(report.compacted);
  EXPECT_TRUE(report.upgradeSteps.isEmpty()) << report.upgradeSteps.join("; ").toStdString();
  // Compaction must bring the file below a quarter of its earlier size.
  EXPECT_LT(QFileInfo(folder.paths().resultsDatabase()).size(), before / 4);
  const QList<CliniExamListRow> rows = LoadCliniExamList(results.db());
  ASSERT_EQ(rows.size(), 10);
  // Rows 0 to 9 survive, the last named 病人9.
  EXPECT_EQ(rows[9]["姓名"], "病人9");

  ResultsDatabase third(folder.paths());
  EXPECT_FALSE(third.start().compacted);  // already compact: not rewritten again
}

TEST(ResultsDatabase, UnusableFileIsLeftUntouchedWithAClearMessage) {
  struct Case {
    const char* name;
    QString reason;
    std::function<void(const DataPaths&)> spoil;
  };
  const Case cases[] = {
      {"not a database", "不是本程序的数据库", [](const DataPaths& p) { writeBytes(p.resultsDatabase(), QByteArray(5000, 'Z')); }},
      {"empty file", "缺少表", [](const DataPaths& p) { writeBytes(p.resultsDatabase(), {}); }},
      {"damaged pages", "文件已损坏",
       [](const DataPaths& p) {
         makeDatabaseWithRows(p, 300);
         QByteArray bytes = fileBytes(p.resultsDatabase());
         // Overwrites bytes 8192 to 19999 with a varying pattern and leaves the first 8192 bytes
         // as they were.
         for (int i = 8192; i < 20000; ++i) bytes[i] = static_cast<char>(i * 7);
         writeBytes(p.resultsDatabase(), bytes);
       }},
      {"foreign database", "缺少表 CliniExamList",
       [](const DataPaths& p) {
         // A valid database file that lacks CliniExamList.
         Database other(p.resultsDatabase(), Database::Mode::ReadWriteCreate);
         other.exec("CREATE TABLE Something (x TEXT)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataFolder folder;
    c.spoil(folder.paths());
    const QByteArray before = fileBytes(folder.paths().resultsDatabase());
    ResultsDatabase results(folder.paths());
    const QString error = StartError(results);
    EXPECT_TRUE(error.startsWith("无法打开数据库文件 ")) << error.toStdString();
    EXPECT_TRUE(error.contains("Tubalyx_3.mdb"));
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    // Every case must leave the file byte for byte as it was before the start.
    EXPECT_EQ(fileBytes(folder.paths().resultsDatabase()), before);
  }
}

// A results file carried over from the earlier program is a Jet database: it is named as such,
// with what to do, and left exactly as it was (not "not this program's database or encrypted").
TEST(ResultsDatabase, TheEarlierProgramsDatabaseIsToldAsSuchAndLeftUntouched) {
  TempDataFolder folder;
  // A Jet header at the start of the file, with filler after it.
  QByteArray jetFile(8192, '\x11');
  jetFile.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
  jetFile.replace(4, 15, "Standard Jet DB");
  writeBytes(folder.paths().resultsDatabase(), jetFile);
  ResultsDatabase results(folder.paths());
  const QString error = StartError(results);
  EXPECT_TRUE(error.startsWith("无法打开数据库文件 " + folder.paths().resultsDatabase())) << error.toStdString();
  EXPECT_TRUE(error.contains("早期版本检测程序的数据库")) << error.toStdString();
  EXPECT_TRUE(error.contains("文件未作任何改动"));
  EXPECT_TRUE(error.contains("移到其他文件夹"));
  EXPECT_FALSE(error.contains("已加密"));
  EXPECT_EQ(fileBytes(folder.paths().resultsDatabase()), jetFile);
}

TEST(ResultsDatabase, LockedFileIsReportedAndLeftAlone) {
  TempDataFolder folder;
  makeDatabaseWithRows(folder.paths(), 5);
  const QByteArray before = fileBytes(folder.paths().resultsDatabase());
  // A second connection holding an exclusive transaction keeps the start from using the file.
  Database holder(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
  holder.exec("BEGIN EXCLUSIVE");
  ResultsDatabase results(folder.paths());
  EXPECT_TRUE(StartError(results).contains("文件正被其他程序占用"));
  holder.exec("ROLLBACK");
  EXPECT_EQ(fileBytes(folder.paths().resultsDatabase()), before);
}

TEST(ResultsDatabase, ExitCopyMatchesTheDatabase) {
  TempDataFolder folder;
  makeDatabaseWithRows(folder.paths(), 3);
  // A stale exit copy must be replaced by one byte-identical to the database.
  writeBytes(folder.paths().exitCopy(), "an older copy");
  ResultsDatabase results(folder.paths());
  results.start();
  QString error;
  ASSERT_TRUE(results.copyForExit(&error)) << error.toStdString();
  EXPECT_EQ(fileBytes(folder.paths().exitCopy()), fileBytes(folder.paths().resultsDatabase()));
}
