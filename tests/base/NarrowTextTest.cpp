/*
 * Tests the narrow-text line files: writeLines encodes in the code page and ends every line with
 * CRLF, the last line too, and readLines turns the bytes back into the same lines.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TempDataFolder.h"
#include "base/NarrowText.h"

using namespace tubalyx;

TEST(NarrowText, WritesGbkWithCrLfAndReadsBack) {
  TempDataFolder folder;
  const QString path = folder.file("x.txt");
  ASSERT_TRUE(NarrowText::writeLines(path, {"医院", "", "abc"}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\xd2\xbd\xd4\xba\r\n\r\nabc\r\n"));
  EXPECT_EQ(NarrowText::readLines(path), QStringList({"医院", "", "abc"}));
}

TEST(NarrowText, ReadsLfAndMissingLastLineEndAndBadBytes) {
  TempDataFolder folder;
  const QString path = folder.file("y.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Mixed LF and CRLF endings and unmapped bytes without a final line end still give three lines,
  // the last one not empty.
  file.write("one\ntwo\r\n\xff\xfe");
  file.close();
  const QStringList lines = NarrowText::readLines(path);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_FALSE(lines[2].isEmpty());
}

TEST(NarrowText, MissingFileReadsEmptyAndSaysSo) {
  bool ok = true;
  // A missing file gives no lines and clears ok.
  EXPECT_TRUE(NarrowText::readLines("/nonexistent/z.txt", &ok).isEmpty());
  EXPECT_FALSE(ok);
}
