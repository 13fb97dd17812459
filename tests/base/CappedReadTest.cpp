// Every file the program reads goes through one capped read: what it does with a file of each
// kind a damaged or hostile data folder can hold in place of a small text file.
#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>

#include "TempDataFolder.h"
#include "base/CappedRead.h"
#include "base/NarrowText.h"

using namespace tubalyx;

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(ReadDataFile, TellsMissingFromRefusedAndNamesTheRefusedFile) {
  TempDataFolder folder;
  const QString plain = folder.file("plain.txt"), zero = folder.file("zero.txt"), pipe = folder.file("pipe.txt"),
                dangling = folder.file("dangling.txt"), big = folder.file("big.txt");
  ASSERT_TRUE(WriteBytes(plain, "150\r\n"));
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);  // no writer: must not block
  ASSERT_TRUE(QFile::link(folder.file("gone.txt"), dangling));
  ASSERT_TRUE(WriteBytes(big, QByteArray(1025, 'x')));

  struct Case {
    QString path;
    FileRead expected;
    const char* reason;
  };
  const Case cases[] = {
      {plain, FileRead::Read, ""},
      {folder.file("absent.txt"), FileRead::Missing, ""},
      {zero, FileRead::Refused, "不是普通文件"},
      {pipe, FileRead::Refused, "不是普通文件"},
      {dangling, FileRead::Refused, ""},
      {big, FileRead::Refused, "文件过大"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QByteArray content = "left over";
    QString message;
    EXPECT_EQ(ReadDataFile(c.path, 1024, &content, &message), c.expected);
    EXPECT_EQ(content, c.expected == FileRead::Read ? QByteArray("150\r\n") : QByteArray());
    if (c.expected == FileRead::Refused) {
      EXPECT_TRUE(message.startsWith("无法读取文件 " + c.path)) << message.toStdString();
      EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason)));
      EXPECT_TRUE(IsUnreadableFileMessage(message));
    } else {
      EXPECT_TRUE(message.isEmpty());
    }
  }
}

// The text-file reader every settings, template and curve reader uses takes the same road:
// a link to /dev/zero reads as no lines with the reason, instead of filling memory.
TEST(ReadDataFile, TextLinesOfALinkToAnEndlessDevice) {
  TempDataFolder folder;
  const QString zero = folder.file("PrtScale.txt");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  bool ok = true;
  QString problem;
  EXPECT_TRUE(NarrowText::readLines(zero, &ok, &problem).isEmpty());
  EXPECT_FALSE(ok);
  EXPECT_TRUE(problem.contains(zero));
  problem = "stale";
  NarrowText::readLines(folder.file("absent.txt"), &ok, &problem);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(problem.isEmpty());
}

TEST(NarrowTextCheck, BytesTheCodePageDoesNotMapAreNoText) {
  EXPECT_TRUE(NarrowText::isNarrowText(NarrowText::encode("样品#L1#10×#0.5#\r\n")));
  EXPECT_TRUE(NarrowText::isNarrowText(""));
  EXPECT_FALSE(NarrowText::isNarrowText(QByteArray("\x81\x20\xff\xfe", 4)));
}

}  // namespace
