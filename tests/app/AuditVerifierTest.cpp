// The verifier command an inspector runs on a data folder: exit status and the first broken row.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <functional>

#include "TempDataFolder.h"
#include "app/Startup.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "db/AuditQuery.h"
#include "db/AuditTrail.h"
#include "db/LogHeadTable.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {

// Exit status plus standard output and standard error joined, so one contains() check finds a
// message whichever stream the verifier wrote it to.
struct Verified {
  int exitCode;
  QString output;
};

// Starts the verifier executable at the build-time path TUBALYX_AUDIT_PATH with the given
// arguments, waits up to 60 seconds for it to end, and returns its exit status with both streams
// read after it finished.
Verified RunVerifier(const QStringList& arguments) {
  QProcess verifier;
  verifier.start(TUBALYX_AUDIT_PATH, arguments);
  verifier.waitForFinished(60000);
  return {verifier.exitCode(), QString::fromUtf8(verifier.readAllStandardOutput() + verifier.readAllStandardError())};
}

// Covers the verifier's three outcomes: 0 with the count of checked rows when both chains hold, 1
// with the first broken row named after an edit, and 2 for a folder that does not exist or an
// unknown command.
TEST(AuditVerifier, ExitsZeroOnlyWhenBothChainsHoldAndNamesTheFirstBrokenRow) {
  TempDataFolder folder;
  {
    ScriptedPrompter prompter;
    StartupOutcome startup = RunStartup(folder.paths(), prompter);
    ASSERT_TRUE(startup.ok);
    // Two edits, each appended in its own committed transaction and followed by its log entry, so
    // the sound run must report exactly 2 audit rows checked.
    for (const char* value : {"86.0 pg/mL", "87.0 pg/mL"}) {
      Transaction transaction(startup.database->db());
      AppendAuditRows(startup.database->db(), {{QDateTime::currentDateTime(), "TEVO", "lab-pc", "修改记录",
                                                 "CliniExamList", "管1", "实测值", "85.2 pg/mL", value, "录入错误"}});
      transaction.commit();
      AddLogEntry("TEVO", "修改记录");
    }
  }
  // Points the text logs at "DataBaseFiles" again, the same value the calibration fixture's
  // destructor sets.
  ConfigureTextLogs("DataBaseFiles");
  const Verified sound = RunVerifier({"verify", folder.root()});
  EXPECT_EQ(sound.exitCode, 0) << sound.output.toStdString();
  EXPECT_TRUE(sound.output.contains("审计追踪: 2 行已核对")) << sound.output.toStdString();

  {
    // The trigger is dropped first so the UPDATE can rewrite a stored row; row 2's new value goes
    // from 87.0 to 8.7, and the verifier must name row 2.
    Database results(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
    results.exec("DROP TRIGGER AuditTrail_NoUpdate");
    results.run("UPDATE AuditTrail SET NewValue = '8.7 pg/mL' WHERE Sequence = 2");
  }
  const Verified edited = RunVerifier({"verify", folder.root()});
  EXPECT_EQ(edited.exitCode, 1);
  EXPECT_TRUE(edited.output.contains("审计追踪第2行已被修改")) << edited.output.toStdString();

  // A missing folder and the unknown command "check" both give 2, kept apart from 1, which means a
  // chain is broken.
  EXPECT_EQ(RunVerifier({"verify", folder.file("no-such-folder")}).exitCode, 2);
  EXPECT_EQ(RunVerifier({"check"}).exitCode, 2);
}

// A data folder whose two chains hold: six audit rows and their log entries written through the
// program's own start-up (which links the chains), in two sessions, with both files as they
// stood after the first session kept aside as the older copies.
class TamperTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite: rows 1 to 3 in one start-up session, a copy of both files as
  // the older copies, then rows 4 to 6 in a second session. It then notes the highest log id in
  // the current and older log files and the log head that the results database recorded.
  static void SetUpTestSuite() {
    sound_ = new TempDataFolder;
    writeChanges(1, 3);
    QFile::copy(sound_->paths().resultsDatabase(), sound_->file("older-results.mdb"));
    QFile::copy(sound_->paths().logDatabase(), sound_->file("older-log.db"));
    writeChanges(4, 3);
    lastLog_ = logIdAt(sound_->paths().logDatabase(), "SELECT max(id) FROM LogList");
    olderLastLog_ = logIdAt(sound_->file("older-log.db"), "SELECT max(id) FROM LogList");
    Database results(sound_->paths().resultsDatabase(), Database::Mode::ReadOnly);
    // With no recorded head the value comes from a default ChainHead; the test's ASSERT_GE on
    // recordedLog_ stops the run if that value is too small.
    recordedLog_ = RecordedLogHead(results).value_or(ChainHead{}).sequence;
  }
  static void TearDownTestSuite() {
    delete sound_;
    sound_ = nullptr;
  }

  // One start-up, then count rows numbered from first, each with new value 80+i; for i = 5 that is
  // "85.0 pg/mL", the text the byte-edit case looks for in row 5. An ASSERT here returns only from
  // this function.
  static void writeChanges(int first, int count) {
    ScriptedPrompter prompter;
    StartupOutcome startup = RunStartup(sound_->paths(), prompter);
    ASSERT_TRUE(startup.ok);
    for (int i = first; i < first + count; ++i) {
      Transaction transaction(startup.database->db());
      AppendAuditRows(startup.database->db(), {{QDateTime::currentDateTime(), "TEVO", "lab-pc", "修改记录",
                                                 "CliniExamList", QString("管%1").arg(i), "实测值", "85.2 pg/mL",
                                                 QString("%1.0 pg/mL").arg(80 + i), "录入错误"}});
      transaction.commit();
      AddLogEntry("TEVO", QString("修改记录 管%1").arg(i));
    }
  }
  // Opens the log read-only with the operation log's key and reads one number from the given
  // query.
  static qint64 logIdAt(const QString& path, const char* sql) {
    Database log(path, Database::Mode::ReadOnly, OperationLog::keyBytes());
    return log.scalar(sql).toLongLong();
  }

  // A copy of the sound folder's two files in a folder of its own.
  static void copySound(const TempDataFolder& into) {
    // Only the two database files are copied; the older copies stay in the suite's folder for the
    // cases that swap them in.
    QFile::copy(sound_->paths().resultsDatabase(), into.paths().resultsDatabase());
    QFile::copy(sound_->paths().logDatabase(), into.paths().logDatabase());
  }

  // One sound folder is shared by every case of the suite and is deleted in TearDownTestSuite.
  static inline TempDataFolder* sound_ = nullptr;
  static inline qint64 lastLog_ = 0, olderLastLog_ = 0, recordedLog_ = 0;
};

// Edits the file's raw bytes, bypassing SQL and its triggers. The assert on contains() stops a
// case that would change nothing, and replace() changes every occurrence. Equal-length texts such
// as "85.0" to "95.0" keep the file's size.
void ReplaceBytes(const QString& path, const QByteArray& from, const QByteArray& to) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  ASSERT_TRUE(bytes.contains(from));
  bytes.replace(from, to);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

void RunOn(const QString& path, const QByteArray& key, const QString& sql) {
  Database db(path, Database::Mode::ReadWrite, key);
  db.exec(sql);
}

QString ReadAll(const QString& path) { return NarrowText::readLines(path).join("\n"); }

// Each way of tampering with either file is named by the verifier (exit status 1) and told at
// the next start, where it is also written to error.txt.
TEST_F(TamperTest, EveryWayOfTamperingIsNamedByTheVerifierAndToldAtStart) {
  // The log cases use ids from r-4 to r-1, so the log must hold at least six rows.
  ASSERT_GE(recordedLog_, 6);  // the log's head as the results database last recorded it
  // The older-log case expects a cut after olderLastLog_, which only differs from the current tail
  // when the second session added rows.
  ASSERT_GT(lastLog_, olderLastLog_);
  const QByteArray logKey = OperationLog::keyBytes();
  // A copy of the recorded head that the log cases capture by reference and use to pick rows.
  const qint64 r = recordedLog_;
  struct Case {
    QString what;
    std::function<void(const DataPaths&)> tamper;
    QString named;
  };
  // Each case has a description for the trace, a change made to a fresh copy, and the message the
  // verifier, the start-up warning and error.txt must all contain.
  const QList<Case> cases = {
      {"audit trail: a field edited in the file's bytes",
       [](const DataPaths& p) { ReplaceBytes(p.resultsDatabase(), "85.0 pg/mL", "95.0 pg/mL"); }, "审计追踪第5行已被修改"},
      {"audit trail: a row deleted",
       [](const DataPaths& p) { RunOn(p.resultsDatabase(), {}, "DROP TRIGGER AuditTrail_NoDelete; DELETE FROM AuditTrail WHERE Sequence = 3"); },
       "审计追踪第3至3行缺失"},
      {"audit trail: the trigger dropped and a field edited",
       [](const DataPaths& p) {
         // A change the row's own link must catch: row 2's reason is emptied, so row 2 is named.
         RunOn(p.resultsDatabase(), {}, "DROP TRIGGER AuditTrail_NoUpdate; UPDATE AuditTrail SET Reason = '' WHERE Sequence = 2");
       },
       "审计追踪第2行已被修改"},
      {"audit trail: the tail cut off",
       [](const DataPaths& p) { RunOn(p.resultsDatabase(), {}, "DROP TRIGGER AuditTrail_NoDelete; DELETE FROM AuditTrail WHERE Sequence >= 5"); },
       "审计追踪在第4行后被截断或换成较早的副本"},
      {"audit trail: two rows swapped",
       [](const DataPaths& p) {
         // The swap goes through -1 as a free slot, so no two rows ever share a Sequence partway
         // through; the verifier must report that row 2 was originally row 5.
         RunOn(p.resultsDatabase(), {},
               "DROP TRIGGER AuditTrail_NoUpdate; UPDATE AuditTrail SET Sequence = -1 WHERE Sequence = 2;"
               " UPDATE AuditTrail SET Sequence = 2 WHERE Sequence = 5; UPDATE AuditTrail SET Sequence = 5 WHERE Sequence = -1");
       },
       "审计追踪第2行被移动（原为第5行）"},
      {"results database: an older copy swapped in",
       [](const DataPaths& p) {
         // QFile::copy does not overwrite an existing file, so the current file is removed first;
         // the older copy ends at row 3, the last row of the first session.
         QFile::remove(p.resultsDatabase());
         QFile::copy(sound_->file("older-results.mdb"), p.resultsDatabase());
       },
       "审计追踪在第3行后被截断或换成较早的副本"},
      {"operation log: a field edited",
       [&](const DataPaths& p) { RunOn(p.logDatabase(), logKey, QString("UPDATE LogList SET Log = '无' WHERE id = %1").arg(r - 1)); },
       QString("操作日志第%1行已被修改").arg(r - 1)},
      {"operation log: a row deleted",
       [&](const DataPaths& p) { RunOn(p.logDatabase(), logKey, QString("DELETE FROM LogList WHERE id = %1").arg(r - 2)); },
       QString("操作日志第%1行之前有行缺失或被插入").arg(r - 1)},
      {"operation log: any trigger dropped and a field edited",
       [&](const DataPaths& p) {
         // Drops both triggers with IF EXISTS, so the edit runs whichever of them the log has, and
         // then changes only a date.
         Database log(p.logDatabase(), Database::Mode::ReadWrite, logKey);
         for (const char* trigger : {"LogList_NoUpdate", "LogList_NoDelete"})
           log.exec(QString("DROP TRIGGER IF EXISTS %1").arg(trigger));
         log.run("UPDATE LogList SET AssayDate = '2020-01-01 00:00:00' WHERE id = ?1", {r - 3});
       },
       QString("操作日志第%1行已被修改").arg(r - 3)},
      {"operation log: the tail cut off",
       [&](const DataPaths& p) { RunOn(p.logDatabase(), logKey, QString("DELETE FROM LogList WHERE id >= %1").arg(r - 1)); },
       QString("操作日志在第%1行后被截断或换成较早的副本").arg(r - 2)},
      {"operation log: two rows swapped",
       [&](const DataPaths& p) {
         // Swaps ids r-4 and r-1 through -1. For r = 9 the message names row 5 as having come from
         // row 8.
         RunOn(p.logDatabase(), logKey,
               QString("UPDATE LogList SET id = -1 WHERE id = %1; UPDATE LogList SET id = %1 WHERE id = %2;"
                       " UPDATE LogList SET id = %2 WHERE id = -1")
                   .arg(r - 4)
                   .arg(r - 1));
       },
       QString("操作日志第%1行被移动（原为第%2行）").arg(r - 4).arg(r - 1)},
      {"operation log: an older copy swapped in",
       [](const DataPaths& p) {
         // The older log ends at olderLastLog_, so that id is named as the row after which the log
         // was cut.
         QFile::remove(p.logDatabase());
         QFile::copy(sound_->file("older-log.db"), p.logDatabase());
       },
       QString("操作日志在第%1行后被截断或换成较早的副本").arg(olderLastLog_)},
  };
  // Every case starts from its own copy of the sound files, so one case's changes never reach the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what.toStdString());
    TempDataFolder folder;
    copySound(folder);
    c.tamper(folder.paths());

    const Verified verified = RunVerifier({"verify", folder.root()});
    EXPECT_EQ(verified.exitCode, 1) << verified.output.toStdString();
    EXPECT_TRUE(verified.output.contains(c.named)) << verified.output.toStdString();

    // After the verifier, a start-up on the same changed files must still succeed, show a warning
    // holding the message and write the message to error.txt.
    ScriptedPrompter prompter;
    {
      const StartupOutcome startup = RunStartup(folder.paths(), prompter);
      EXPECT_TRUE(startup.ok);  // the program keeps working
    }
    bool told = false;
    for (const ScriptedPrompter::Asked& asked : prompter.asked())
      told = told || (asked.kind == "warning" && asked.text.contains(c.named));
    EXPECT_TRUE(told) << prompter.texts().join("\n").toStdString();
    EXPECT_TRUE(ReadAll(folder.paths().errorLog()).contains(c.named));

    // A cut or swapped file is linked again at start, so later starts find the heads agreeing:
    // the break stays as a row of the trail itself.
    ScriptedPrompter again;
    {
      // The second start-up finds the heads agreeing again, so the break stays visible only as an
      // audit row of kind kIntegrityBreak whose new value holds the message.
      const StartupOutcome startup = RunStartup(folder.paths(), again);
      ASSERT_TRUE(startup.ok);
      bool recorded = false;
      for (const AuditRecord& record : QueryAudit(startup.database->db(), {}))
        recorded = recorded || (record.entry.action == audit::kIntegrityBreak && record.entry.newValue.contains(c.named));
      EXPECT_TRUE(recorded);
    }
  }
}

}  // namespace
