// What a start does with the files it finds and makes: modes of a new data folder, a damaged
// operation log, and results left only in a raw-data file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "TempDataFolder.h"
#include "app/Startup.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/RawDataFile.h"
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
  RawDataFile raw(folder.paths(), "2017-05-12", "08:30:15");
  QStringList record(24, "");
  record[0] = "张三";
  record[11] = "2017-05-12_08:30:15";
  record[14] = "5";
  record[19] = "12.5 pg/mL";
  record[23] = "2";
  ASSERT_TRUE(raw.append(record));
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
