// The logs on a failing disk and a damaged operation log at start.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FileSizeLimit.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "log/LogFailureNotice.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {

// A fixed instant for the manual clock, so the error-line prefixes and the name of the set-aside
// file are known in advance.
const QDateTime kMorning(QDate(2017, 5, 3), QTime(9, 41, 7));

// Takes the SHA-256 of the whole file and compares it before and after, to show that no byte
// changed.
QByteArray Digest(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class LogFailureTest : public ::testing::Test {
 protected:
  // Points the text logs at the temporary folder and the manual clock, clears any notice left by
  // an earlier test, and collects every failure message in told.
  LogFailureTest() : clock(kMorning) {
    ConfigureTextLogs(folder.paths().databaseFolder(), &clock);
    ResetLogFailureNotice();
    SetLogFailureListener([this](const QString& message) { told << message; });
  }
  // Undoes the constructor, so later tests find no installed log, no listener, and the text logs
  // back in DataBaseFiles.
  ~LogFailureTest() override {
    InstallOperationLog(nullptr);
    SetLogFailureListener(nullptr);
    ResetLogFailureNotice();
    ConfigureTextLogs("DataBaseFiles");
  }

  QString logPath() const { return folder.paths().logDatabase(); }
  QString errorPath() const { return folder.paths().errorLog(); }

  TempDataFolder folder;
  ManualClock clock;
  QStringList told;
};

// The disk fills: an operation-log entry, its fallback line and two error lines are lost. The
// user hears of it once, error.txt holds no part of a line, and both logs work again once
// there is room.
TEST_F(LogFailureTest, EntriesLostOnAFullDiskAreToldOncePerSession) {
  OperationLog log(logPath(), clock);
  InstallOperationLog(&log);
  AddLogEntry("TEVO", "进入软件！");
  AppendErrorLine("数据异常.");
  // Records the size before the limit, to show that the failed lines leave no bytes behind.
  const qint64 errorSize = QFileInfo(errorPath()).size();
  {
    // The limit allows only 10 more bytes and holds only inside this scope; the three failed
    // writes below still produce just one notice.
    FileSizeLimit disk(errorSize + 10);
    AddLogEntry("TEVO", "点击采集！");
    AppendErrorLine("发送2接收失败");
    AppendErrorLine("发送4接收失败");
  }
  ASSERT_EQ(told.size(), 1);
  // The notice names the operation-log path in native separators.
  EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(logPath()))) << told[0].toStdString();
  EXPECT_EQ(QFileInfo(errorPath()).size(), errorSize);

  AddLogEntry("TEVO", "采集时间到！");
  AppendErrorLine("发送6接收失败");
  QStringList texts;
  for (const LogEntry& e : log.entriesNewestFirst()) texts << e.text;
  // The entry written while the disk was full is gone; it is not replayed once there is room
  // again.
  EXPECT_EQ(texts, QStringList({"采集时间到！", "进入软件！"}));
  EXPECT_EQ(NarrowText::readLines(errorPath()),
            QStringList({"17-05-03-09:41:07数据异常.", "17-05-03-09:41:07发送6接收失败"}));

  // Only error.txt fails in a new session: told again, naming that file.
  ResetLogFailureNotice();
  {
    // A limit at the current size lets no further byte into error.txt.
    FileSizeLimit disk(QFileInfo(errorPath()).size());
    AppendRawReply("$0372#*");
    AppendErrorLine("数据异常.");
  }
  ASSERT_EQ(told.size(), 2);
  EXPECT_TRUE(told[1].contains("error.txt")) << told[1].toStdString();
}

// A log with many pages, damaged after its first page.
void WriteDamagedLog(const QString& path, const Clock& clock) {
  {
    OperationLog log(path, clock);
    // 400 entries fill many pages, and the hole numbers cycle from 1 to 128.
    for (int i = 0; i < 400; ++i) log.add("TEVO", QString("第%1孔插管;").arg(i % 128 + 1));
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  // The file must reach past 8 KiB, so the overwrite from 5 KiB to 7 KiB lies wholly inside it.
  ASSERT_GT(file.size(), 8 * 1024);
  file.seek(5 * 1024);
  // 2048 bytes of 0x55 replace part of the file after its first page.
  file.write(QByteArray(2048, '\x55'));
}

TEST_F(LogFailureTest, ADamagedLogIsToldAtStartAndKeptUntouched) {
  WriteDamagedLog(logPath(), clock);
  const QByteArray before = Digest(logPath());

  ScriptedPrompter refuse;
  // Refusing the question leaves no log open and the file exactly as it was.
  EXPECT_EQ(OpenOperationLog(logPath(), refuse, clock), nullptr);
  ASSERT_EQ(refuse.asked().size(), 1);
  EXPECT_EQ(refuse.asked()[0].kind, "question");
  EXPECT_TRUE(refuse.asked()[0].text.contains(QDir::toNativeSeparators(logPath())));
  EXPECT_EQ(Digest(logPath()), before);

  ScriptedPrompter consent;
  // Answering yes starts an empty log. The damaged file is kept aside under a name built from the
  // clock's instant, with its digest unchanged.
  consent.answerQuestions({true});
  std::unique_ptr<OperationLog> fresh = OpenOperationLog(logPath(), consent, clock);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(consent.asked().size(), 1);
  EXPECT_TRUE(fresh->entriesNewestFirst().isEmpty());
  fresh->add("", "进入软件！");
  const QString aside = folder.paths().inDatabaseFolder("CULog.damaged-20170503-094107.db");
  EXPECT_EQ(Digest(aside), before);
}

// Dropping the table through a second connection makes reading fail. The call returns no entries
// and puts the log's path in error.
TEST_F(LogFailureTest, ALogThatFailsToReadGivesWhatItCouldAndSaysWhy) {
  OperationLog log(logPath(), clock);
  log.add("TEVO", "进入软件！");
  {
    Database other(logPath(), Database::Mode::ReadWrite, OperationLog::keyBytes());
    other.exec("DROP TABLE LogList");
  }
  QString error;
  EXPECT_TRUE(log.entriesNewestFirst(&error).isEmpty());
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(logPath()))) << error.toStdString();
}

}  // namespace
