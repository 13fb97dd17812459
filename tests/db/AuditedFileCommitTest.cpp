/*
 * Checks that CommitFileChange writes a file and its audit rows as one unit. A deferred foreign
 * key is broken inside the change, so the database refuses at commit, after the file was already
 * written. Both a file that existed and one that did not must be restored to their prior state,
 * with no audit row kept and an error text given. A change without the broken constraint then
 * stores the file and exactly one audit row.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "QtPrinters.h"
#include "StoredAuditRows.h"
#include "TempDataFolder.h"
#include "db/AuditActions.h"
#include "db/AuditedFileChange.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

// True only when the file opened and every byte was written.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Returns a "<missing>" marker rather than an empty array, so a removed file differs from an empty
// one.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A commit that fails after the file was written (here a deferred constraint broken inside the
// transaction) puts the file back as it was, or removes a file that did not exist before.
TEST(AuditedFileChange, AFailedCommitPutsTheFileBack) {
  TempDataFolder folder;
  ResultsDatabase results(folder.paths());
  results.start();
  Database& db = results.db();
  db.exec("PRAGMA foreign_keys = ON");
  db.exec("CREATE TABLE Parent (Id INTEGER PRIMARY KEY)");
  // Deferred, so an orphan Child row is refused only when the transaction commits.
  db.exec("CREATE TABLE Child (ParentId INTEGER REFERENCES Parent(Id) DEFERRABLE INITIALLY DEFERRED)");
  const AuditActor actor{"管理员", "测试", QDateTime(QDate(2026, 12, 13), QTime(8, 0)), "lab-pc"};
  const std::vector<AuditEntry> rows{AuditRow(actor, audit::kSiteSetting, "x.txt", "x.txt", "第1行", "old", "new")};

  struct Case {
    const char* name;
    bool existed;
  };
  for (const Case c : {Case{"file existed", true}, Case{"file is new", false}}) {
    SCOPED_TRACE(c.name);
    // The file name comes from the case's flag, so the two cases never share a file.
    const QString path = folder.file(QString("DataBaseFiles/%1.txt").arg(c.existed));
    if (c.existed) {
      ASSERT_TRUE(WriteBytes(path, "old\r\n"));
    }
    QString error;
    // The change breaks the constraint first and then writes the file. The file is therefore new
    // when the commit fails and has to be put back.
    const bool done = CommitFileChange(db, rows, path, [&](QString*) {
      db.run("INSERT INTO Child (ParentId) VALUES (42)");  // breaks the deferred constraint at commit
      return WriteBytes(path, "new\r\n");
    }, &error);
    EXPECT_FALSE(done);
    EXPECT_TRUE(error.contains("审计追踪无法写入")) << error.toStdString();
    // A file that existed gets its old bytes back, and a new one is gone.
    EXPECT_EQ(ReadBytes(path), c.existed ? QByteArray("old\r\n") : QByteArray("<missing>"));
    EXPECT_TRUE(StoredAuditRows(db).isEmpty());
  }

  QString error;
  const QString path = folder.file("DataBaseFiles/ok.txt");
  ASSERT_TRUE(CommitFileChange(db, rows, path, [&](QString*) { return WriteBytes(path, "new\r\n"); }, &error));
  EXPECT_EQ(ReadBytes(path), "new\r\n");
  // The one stored row shows the action text for the site-setting action, followed by table, key,
  // field, old value, new value and reason.
  EXPECT_EQ(StoredAuditRows(db), QStringList({"修改系统设置 | x.txt | x.txt | 第1行 | old | new | 测试"}));
}

}  // namespace
