/*
 * Tests ProductDataLines, which turns a run record of head, tube plan, readings, temperatures and
 * lost slots into '#'-separated lines: one head line, 128 tube lines and one temperature line.
 * ProductDataFile writes these lines scrambled under a year-month folder and falls back to a
 * numbered name when its path is taken. ReadProductDataFile and ParseProductDataLines read lines
 * back into head and tube fields. The reader also accepts an older layout of one field per line.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "kinetics/Scramblers.h"
#include "product/ProductDataFile.h"

using namespace tubalyx;

namespace {

// The record holds the plan by pointer, so the plan must outlive it; 60 detection minutes at the
// head's 10-second interval give the 360-reading cut.
ProductRunRecord Record(const TubePlan& plan, const std::vector<std::vector<int>>& readings) {
  ProductRunRecord r;
  r.head = {"2017-05-03_09:41:07", "王", "R1", "0.125", "EC1", "W1", "22", "", "10", "405nm,Type: 17-32-001"};
  r.plan = &plan;
  r.readings = readings;
  r.detectionMinutes = 60;
  // Ten temperatures 369, 371, … average 370, written as "37.0" in the head's eighth field.
  for (int i = 0; i < 10; ++i) r.temperatures << (i % 2 ? "371" : "369");
  return r;
}

}  // namespace

TEST(ProductDataFile, LinesOfHeadTubesAndTemperature) {
  TubePlan plan;
  plan.setRow(1, {" 内毒素标准 ", "EC1", "", "0.25"});
  plan.setRow(2, {"样品A", "L1", "10×", ""});
  std::vector<std::vector<int>> readings(128);
  readings[0] = std::vector<int>(400, 1234);  // beyond 60 minutes: cut at 360
  readings[1] = std::vector<int>(15, 7);      // 15 readings: written without plan cells
  readings[2] = std::vector<int>(20, 5);      // no name: N = 0
  const QStringList lines = ProductDataLines(Record(plan, readings));
  // 130 lines are the head, 128 tubes and the temperature line.
  ASSERT_EQ(lines.size(), 130);
  EXPECT_EQ(lines[0], "2017-05-03_09:41:07#王#R1#0.125#EC1#W1#22#37.0#10#405nm,Type: 17-32-001#");
  // The plan name is written trimmed.
  EXPECT_TRUE(lines[1].startsWith("1#内毒素标准#EC1##0.25# #360#1234 1234 "));
  EXPECT_TRUE(lines[1].endsWith("1234 #"));
  // A tube with readings but no plan row writes empty plan cells, then its count and readings.
  EXPECT_EQ(lines[2], "######15#7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 #");
  // A tube with no name writes a count of 0 and no readings, even though it has some.
  EXPECT_EQ(lines[3], "######0##");
  // The temperature line is numbered 129 and counts its ten values.
  EXPECT_EQ(lines[129], "129#反应器温度记录#Tubalyx_3 V3.0# # # #10#369 371 369 371 369 371 369 371 369 371 #");
  EXPECT_EQ(MeanIncubatorTemperature({}), "0.0");
}

TEST(ProductDataFile, WrittenScrambledAndReadBackToPlanAndReadings) {
  TempDataFolder folder;
  TubePlan plan;
  plan.setRow(5, {"样品注射液", "P1", "1mg/mL", "0.5"});
  std::vector<std::vector<int>> readings(128);
  // 200 readings stay under the 360 cut, so all are written.
  for (int k = 1; k <= 200; ++k) readings[4].push_back(20000 - k);
  const QStringList lines = ProductDataLines(Record(plan, readings));
  ProductDataFile file(folder.paths(), "2017-05-03", "09:41:07");
  // The path is built from the date's year-month folder and the date and time with the colons
  // removed.
  EXPECT_EQ(file.path(), folder.file("DataBaseFiles/Instr/201705/2017-05-03_094107.dat"));
  ASSERT_TRUE(file.write(lines));

  const QList<QByteArray> raw = NarrowText::readRawLines(file.path());
  ASSERT_EQ(raw.size(), 130);
  EXPECT_NE(NarrowText::decode(raw[0]), lines[0]);  // scrambled on disk
  // Each line is scrambled on its own with BlockScrambleN, and lines end in CRLF.
  EXPECT_EQ(NarrowText::decode(raw[0]), BlockScrambleN(lines[0]));
  QFile f(file.path());
  f.open(QIODevice::ReadOnly);
  EXPECT_TRUE(f.readAll().endsWith("\r\n"));

  const auto back = ReadProductDataFile(file.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->head[1], "王");
  EXPECT_EQ(back->head[7], "37.0");
  EXPECT_EQ(back->tubes[4][0], "5");
  EXPECT_EQ(back->tubes[4][1], "样品注射液");
  EXPECT_EQ(back->tubes[4][3], "1mg/mL");
  EXPECT_EQ(back->tubes[4][6], "200");
  QStringList expected;
  for (int v : readings[4]) expected << QString::number(v);
  EXPECT_EQ(back->tubes[4][7].split(' ', Qt::SkipEmptyParts), expected);
  // Index 128 is the temperature line, with its ten values.
  EXPECT_EQ(back->tubes[128][6], "10");
}

TEST(ProductDataFile, OlderPlainLayoutIsRead) {
  QStringList lines = {"2016-01-02_08:00:00", "李", "R0", "0.25", "E0", "W0", "20", "37.0", "10", "405nm"};
  lines << "1" << "样品B" << "L" << "2×" << "" << " " << "3" << "5 6 7 ";
  // The older layout puts each field on its own line, unscrambled; a tube it lacks reads with an
  // empty name.
  const ProductRunFile file = ParseProductDataLines(lines);
  EXPECT_EQ(file.head[1], "李");
  EXPECT_EQ(file.tubes[0][1], "样品B");
  EXPECT_EQ(file.tubes[0][7], "5 6 7 ");
  EXPECT_EQ(file.tubes[1][1], "");
}

TEST(ProductDataFile, RetryNamesCountFailures) {
  TempDataFolder folder;
  ProductDataFile file(folder.paths(), "2017-05-03", "09:41:07");
  // A folder at the path makes the first write fail, so the file is written under "@1" and one
  // failure is counted.
  QDir().mkpath(file.path());  // the name is taken by a folder
  ASSERT_TRUE(file.write({"a#"}));
  EXPECT_TRUE(file.path().endsWith("094107@1.dat"));
  QDir().mkpath(file.path() + "x");
  // A retry name replaces the earlier "@n" rather than appending to it.
  EXPECT_EQ(RetryDataFileName(file.path(), 2).right(13), "_094107@2.dat");
  EXPECT_EQ(file.failures(), 1);
  // No temporary file is left after the retry.
  EXPECT_FALSE(QDir(QFileInfo(file.path()).absolutePath()).entryList({"*.tmp*"}).size() > 0);
}

// Readings carried over lost slots keep their value in the readings field; which they are
// goes after the line's last "#", where a reader that splits at "#" takes no field from it:
// the eight fields are those of the same file without lost readings.
TEST(ProductDataFile, LostReadingsAreListedAfterTheLastField) {
  TempDataFolder folder;
  TubePlan plan;
  plan.setRow(1, {"样品A", "L1", "10×", ""});
  plan.setRow(2, {"样品B", "L1", "10×", ""});
  std::vector<std::vector<int>> readings(128);
  readings[0] = std::vector<int>(30, 3000);
  readings[1] = std::vector<int>(30, 3000);
  std::vector<std::vector<int>> lost(128);
  // Only slots within the 30 written readings are listed, so 40 is dropped.
  lost[0] = {17, 18, 40};  // 40 lies past the readings written
  ProductRunRecord record = Record(plan, readings);
  record.lost = lost;
  const QStringList marked = ProductDataLines(record);
  EXPECT_TRUE(marked[1].endsWith("3000 #lost:17,18"));
  EXPECT_TRUE(marked[2].endsWith("3000 #"));

  ProductDataFile file(folder.paths(), "2017-05-03", "09:41:07");
  ASSERT_TRUE(file.write(marked));
  const auto back = ReadProductDataFile(file.path());
  ASSERT_TRUE(back);
  // The same record without lost slots, scrambled as on disk and parsed the same way, must give
  // identical tube fields.
  const ProductRunFile plain = ParseProductDataLines(
      [&] {
        QStringList scrambled;
        for (const QString& line : ProductDataLines(Record(plan, readings))) scrambled << BlockScrambleN(line);
        return scrambled;
      }());
  EXPECT_EQ(back->tubes, plain.tubes);
  EXPECT_EQ(back->lost[0], (std::vector<int>{17, 18}));
  EXPECT_TRUE(back->lost[1].empty());
  EXPECT_TRUE(plain.lost[0].empty());
}
