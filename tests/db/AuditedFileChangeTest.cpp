// A file change and its audit rows are committed together or not at all, whichever step fails.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "AuditTrailRows.h"
#include "base/NarrowText.h"

using namespace tubalyx;

namespace {

// Returns an empty array when the file cannot be opened. That is why the file created by the
// change is checked with QFileInfo::exists instead.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AuditedFileChange, FilesAndRowsGoTogether) {
  struct Case {
    const char* what;
    const char* sql;  // prepares the failure
    bool changeSucceeds;
    bool violateAtCommit;  // a deferred constraint makes the commit itself fail
    bool committed;
    bool throws;
  };
  // "Commit fails" marks the change as breaking a deferred constraint, so the database refuses
  // only at commit, after both files were written.
  const Case cases[] = {
      {"all well", "", true, false, true, false},
      {"the file change fails", "", false, false, false, false},
      {"the rows cannot be written",
       "CREATE TEMP TRIGGER FailAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'disk full'); END", true,
       false, false, true},
      {"the commit fails", "", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own data folder and database, so no trigger or file carries over.
    AuditedDataFolder data;
    const QString kept = data.folder.file("kept.std");
    const QString made = data.folder.file("made.std");
    ASSERT_TRUE(NarrowText::writeLines(kept, {"old"}));
    // With foreign keys on and the reference deferred, an orphan Child row is accepted inside the
    // transaction and refused only when it commits.
    data.db().exec("PRAGMA foreign_keys = ON");
    data.db().exec("CREATE TABLE Parent (Id INTEGER PRIMARY KEY)");
    data.db().exec(
        "CREATE TABLE Child (ParentId INTEGER REFERENCES Parent(Id) DEFERRABLE INITIALLY DEFERRED)");
    // An empty sql string means nothing is prepared.
    if (*c.sql) data.db().exec(c.sql);
    bool changed = false;
    const AuditEntry row = AuditRow(data.audit().actor(), "存储曲线", "标准曲线文件", kept, {}, "old", "new");
    auto change = [&] {
      changed = true;
      NarrowText::writeLines(kept, {"new"});
      NarrowText::writeLines(made, {"new"});
      // ParentId 7 has no Parent row, so the later commit must fail.
      if (c.violateAtCommit) data.db().run("INSERT INTO Child VALUES (7)");
      return c.changeSucceeds;
    };
    bool committed = false;
    bool threw = false;
    try {
      committed = CommitFileChangeWithAudit(data.db(), {row}, {kept, made}, change);
    } catch (const SqliteError&) {
      threw = true;
    }
    EXPECT_EQ(committed, c.committed);
    EXPECT_EQ(threw, c.throws);
    // The change runs in every case except the failing audit rows: those are written before the
    // change, and their failure stops it from running.
    EXPECT_EQ(changed, !(c.throws && !c.violateAtCommit));  // rows that cannot be written stop it first
    // The lines are written with CRLF endings. On any failure the kept file must hold its old
    // bytes again.
    EXPECT_EQ(Bytes(kept), c.committed ? QByteArray("new\r\n") : QByteArray("old\r\n"));
    // The file that did not exist before is removed again unless the commit succeeds.
    EXPECT_EQ(QFileInfo::exists(made), c.committed);
    EXPECT_EQ(TrailOldestFirst(data.db()).size(), c.committed ? 1u : 0u);
  }
}

}  // namespace
