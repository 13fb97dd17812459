// What a start does with the files it finds and makes: modes of a new data folder, a damaged
// operation log, and results left only in a raw-data file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "app/InstanceLock.h"
#include "app/Startup.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/RawDataFile.h"
#include "db/AuditTrail.h"
#include "clinical/SiteSettingsFile.h"
#include "db/CliniExamListTable.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {

mode_t ModeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class StartupFilesTest : public ::testing::Test {
 protected:
  ~StartupFilesTest() override { ConfigureTextLogs("DataBaseFiles"); }
  // Tube 5's record of 张三 in a run's raw-data file with no row in the database, as a crash
  // between the two leaves it.
  bool writeRecordWithoutRow(const QString& result = {}, const QString& replicates = {}) {
    RawDataFile raw(folder.paths(), "2017-05-12", "08:30:15");
    QStringList record(24, "");
    record[0] = "张三";
    record[11] = "2017-05-12_08:30:15";
    record[14] = "5";
    record[19] = result;
    record[23] = replicates;
    return raw.append(record);
  }

  TempDataFolder folder;
  ScriptedPrompter prompter;
};

// Patient data is owner-only from its first byte, whatever the umask.
TEST_F(StartupFilesTest, ANewDataFolderHoldsItsPatientFilesOwnerOnly) {
  const mode_t oldMask = ::umask(022);
  {
    StartupOutcome startup = RunStartup(folder.paths(), prompter);
    ASSERT_TRUE(startup.ok);
    AppendErrorLine("数据异常.");
    AppendRawReply("$0372#*");
    RawDataFile raw(folder.paths(), "2017-05-12", "08:30:15");
    ASSERT_TRUE(raw.append(QStringList(24, "x")));
    ASSERT_TRUE(startup.database->copyForExit());
    for (const QString& path : {folder.paths().resultsDatabase(), folder.paths().logDatabase(), folder.paths().errorLog(),
                                folder.paths().rawReplyLog(), raw.path(), folder.paths().exitCopy()}) {
      SCOPED_TRACE(path.toStdString());
      EXPECT_EQ(ModeOf(path), 0600u);
    }
  }
  ::umask(oldMask);
}

TEST_F(StartupFilesTest, ADamagedLogEndsTheStartUnlessTheUserWantsANewOne) {
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  QFile log(folder.paths().logDatabase());
  ASSERT_TRUE(log.open(QIODevice::ReadWrite));
  log.seek(1024);
  log.write(QByteArray(1024, '\x55'));
  log.close();
  prompter.clear();

  EXPECT_FALSE(RunStartup(folder.paths(), prompter).ok);
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "question");
  EXPECT_FALSE(prompter.wasTold("数据初始化完成..."));

  prompter.clear();
  prompter.answerQuestions({true});
  EXPECT_TRUE(RunStartup(folder.paths(), prompter).ok);
  EXPECT_TRUE(prompter.wasTold("数据初始化完成..."));
}

// A crash between the raw-data record and its row: the next start offers to store it.
TEST_F(StartupFilesTest, ARecordWithoutARowIsOfferedAtTheNextStart) {
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  ASSERT_TRUE(writeRecordWithoutRow("12.5 pg/mL", "2"));
  prompter.clear();
  prompter.answerQuestions({true});

  StartupOutcome startup = RunStartup(folder.paths(), prompter);
  ASSERT_TRUE(startup.ok);
  ASSERT_EQ(prompter.asked().value(1).kind, "question");
  EXPECT_TRUE(prompter.asked()[1].text.contains("第5管 张三 12.5 pg/mL"));
  const QList<CliniExamListRow> rows = LoadCliniExamList(startup.database->db());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["姓名"], "张三");
  EXPECT_EQ(rows[0]["实测值"], "12.5 pg/mL");
  EXPECT_EQ(rows[0]["DataFilePath"], "\\Clini\\201705\\2017-05-12_083015.dat");
}

// A damaged factor line is named at start (file, line, value) and written to error.txt; the
// start goes on, the value stays as read so that nothing computes with a stand-in.
TEST_F(StartupFilesTest, AFactorOutsideTheCalibrationRangeIsToldAtStart) {
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  SiteSettings settings;
  settings.lines = {"医院", "-1", "9.05"};
  ASSERT_TRUE(WriteSiteSettings(settings, folder.paths().settingsFile()));
  prompter.clear();

  StartupOutcome startup = RunStartup(folder.paths(), prompter);
  ASSERT_TRUE(startup.ok);
  ASSERT_FALSE(prompter.asked().isEmpty());
  EXPECT_EQ(prompter.asked()[0].kind, "error");
  const QString told = prompter.asked()[0].text;
  const QString file = QDir::toNativeSeparators(folder.paths().settingsFile());
  EXPECT_TRUE(told.contains(file + " 第2行：-1")) << told.toStdString();
  EXPECT_TRUE(told.contains(file + " 第3行：9.05")) << told.toStdString();
  EXPECT_EQ(startup.settings.glucanFactor(), "-1");
  const QString errors = NarrowText::readLines(folder.paths().errorLog()).join("\n");
  EXPECT_TRUE(errors.contains("第2行：-1") && errors.contains("第3行：9.05")) << errors.toStdString();
}

// "数据初始化完成..." says the start succeeded: a data folder that cannot be made (a file of the
// same name stands in its place) is named instead, and the start goes on.
TEST_F(StartupFilesTest, TheCompletionMessageComesOnlyWhenEveryDataFolderIsThere) {
  {
    StartupOutcome startup = RunStartup(folder.paths(), prompter);
    ASSERT_TRUE(startup.ok);
    EXPECT_TRUE(prompter.wasTold("数据初始化完成..."));
  }
  QDir(folder.paths().productDataFolder()).removeRecursively();
  QFile blocker(folder.paths().productDataFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  prompter.clear();

  StartupOutcome startup = RunStartup(folder.paths(), prompter);
  EXPECT_TRUE(startup.ok);
  EXPECT_FALSE(prompter.wasTold("数据初始化完成..."));
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "error");
  EXPECT_TRUE(prompter.asked()[0].text.contains(folder.paths().productDataFolder()));
}

// A second program on a folder in use is told who holds it and may only look: no start-up
// storing of waiting records, no curve import question; answering No ends it.
TEST_F(StartupFilesTest, ASecondProgramOnAFolderInUseIsToldAndMayOnlyLook) {
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  ASSERT_TRUE(writeRecordWithoutRow());
  QFile waitingCurve(folder.paths().curveDropFolder() + "/LPS.txt");
  ASSERT_TRUE(waitingCurve.open(QIODevice::WriteOnly));
  waitingCurve.close();

  InstanceLock holder(folder.paths());
  ASSERT_EQ(holder.acquire(), InstanceLock::State::Held);
  prompter.clear();
  EXPECT_FALSE(RunStartup(folder.paths(), prompter).ok);
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "question");
  EXPECT_TRUE(prompter.asked()[0].text.contains(QString("进程 %1").arg(::getpid())));
  EXPECT_TRUE(prompter.asked()[0].text.contains("只读"));

  prompter.clear();
  prompter.answerQuestions({true, true, true});
  StartupOutcome looking = RunStartup(folder.paths(), prompter);
  ASSERT_TRUE(looking.ok);
  EXPECT_TRUE(looking.readOnly);
  EXPECT_FALSE(looking.importWaitingCurves);
  EXPECT_EQ(prompter.texts().size(), 2);  // the in-use question and "数据初始化完成..."
  EXPECT_TRUE(prompter.wasTold("数据初始化完成..."));
  EXPECT_TRUE(LoadCliniExamList(looking.database->db()).isEmpty());
}

// A link to an endless device in place of a settings file once made every start fail on
// memory: now the start names the file, goes on as if it were missing and logs it.
TEST_F(StartupFilesTest, SettingsFilesThatAreNoRegularFilesAreNamedAndTakenAsMissing) {
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  const QString settings = folder.paths().settingsFile(), scales = folder.paths().printScaleFile();
  for (const QString& path : {settings, scales}) {
    QFile::remove(path);
    ASSERT_TRUE(QFile::link("/dev/zero", path));
  }
  prompter.clear();

  StartupOutcome startup = RunStartup(folder.paths(), prompter);
  ASSERT_TRUE(startup.ok);
  QStringList warnings;
  for (const auto& asked : prompter.asked())
    if (asked.kind == "warning") warnings << asked.text;
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings[0].contains(settings) && warnings[0].contains("不是普通文件"));
  EXPECT_TRUE(warnings[1].contains(scales));
  EXPECT_TRUE(prompter.wasTold("数据初始化完成..."));
  EXPECT_EQ(startup.printScales.values[0], "150");
  EXPECT_TRUE(startup.settings.lines[0].isEmpty());
  const QStringList errors = NarrowText::readLines(folder.paths().errorLog());
  EXPECT_TRUE(errors.filter(settings).size() == 1 && errors.filter(scales).size() == 1);
}

}  // namespace

namespace {

void AuditedChange(Database& db, const QString& newValue) {
  Transaction transaction(db);
  AppendAuditRows(db, {{QDateTime::currentDateTime(), "TEVO", "lab-pc", "修改记录", "CliniExamList", "管1", "实测值",
                        "85.2 pg/mL", newValue, "录入错误"}});
  transaction.commit();
}

}  // namespace

// Each file keeps the other's head: an older copy of either, or an edited audit row, is told at
// the next start and written to error.txt, and the program still starts.
TEST_F(StartupFilesTest, AnOlderCopyOrAnEditedRowIsToldAtStartAndTheProgramGoesOn) {
  const QString logCopy = folder.file("CULog.older");
  {
    StartupOutcome startup = RunStartup(folder.paths(), prompter);
    ASSERT_TRUE(startup.ok);
    AuditedChange(startup.database->db(), "86.0 pg/mL");
    AddLogEntry("TEVO", "修改记录");
    ASSERT_TRUE(QFile::copy(folder.paths().logDatabase(), logCopy));
    AuditedChange(startup.database->db(), "87.0 pg/mL");
    AddLogEntry("TEVO", "修改记录");
  }
  prompter.clear();
  { ASSERT_TRUE(RunStartup(folder.paths(), prompter).ok); }
  EXPECT_TRUE(prompter.texts().filter("完整性检查未通过").isEmpty()) << prompter.texts().join("\n").toStdString();

  ASSERT_TRUE(QFile::remove(folder.paths().logDatabase()));
  ASSERT_TRUE(QFile::copy(logCopy, folder.paths().logDatabase()));
  {
    ResultsDatabase results(folder.paths());
    results.start();
    results.db().exec("DROP TRIGGER AuditTrail_NoUpdate");
    results.db().run("UPDATE AuditTrail SET NewValue = '8.6 pg/mL' WHERE Sequence = 1");
  }
  prompter.clear();
  StartupOutcome again = RunStartup(folder.paths(), prompter);
  EXPECT_TRUE(again.ok);
  const QString told = prompter.texts().filter("完整性检查未通过").join("\n");
  EXPECT_TRUE(told.contains("审计追踪第1行已被修改")) << told.toStdString();
  EXPECT_TRUE(told.contains("操作日志在第")) << told.toStdString();
  QFile errors(folder.paths().errorLog());
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  EXPECT_TRUE(NarrowText::decode(errors.readAll()).contains("完整性检查：审计追踪第1行已被修改"));
}
