// A clinical raw-data record against the committed reference: GBK, every byte shifted, CR LF.
#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "clinical/RawDataFile.h"
#include "clinical/SampleStore.h"

using namespace tubalyx;

namespace {

// One stored sample: patient and request fields, test time, results, the two reading strings
// (each ending in the well's offset) and the sequence number.
const QStringList kRecord = {
    "张三", "男", "20", "B1", "内科", "Z1", "3", "S7", "10", "脂多糖", "",
    "2017-05-12 08:30:15", "血浆", "李医生", "5", "2019-04", "LPS1705", "王",
    "1203", "0.0531 EU/mL", "1.234",
    "1000 999 998 997 996 995 37", "1000 999 998 60", "2"};

const QString kGolden = GoldenPath("clinical_2017-05-12_083015.dat");

TEST(RawDataFileGolden, RecordIsWrittenAsTheReference) {
  TempDataFolder folder;
  RawDataFile file(folder.paths(), "2017-05-12", "08:30:15");
  ASSERT_TRUE(file.append(kRecord));
  EXPECT_EQ(FileBytes(file.path()), FileBytes(kGolden));
}

TEST(RawDataFileGolden, ReferenceReadsBackAsTheRecord) {
  bool ok = false;
  EXPECT_EQ(RawDataFile::readLines(kGolden, &ok), kRecord);
  EXPECT_TRUE(ok);
}

}  // namespace

namespace {

// A reading carried over a lost slot stays in the reading string, followed by two blanks: the
// record keeps its layout, every other line its bytes, and a reader that takes runs of blanks
// as one separator (every reader of these files) reads the same readings as before.
TEST(RawDataFileGolden, LostReadingIsMarkedWhereOlderReadersSeeNothing) {
  Readings tube = Readings::parse(kRecord[21]);
  std::vector<std::int32_t> carried = tube.values();
  carried[3] = carried[2];  // reading 4 was lost: the reading before it stands in its place
  tube = Readings::fromValues(carried);
  tube.markLost(4);
  QStringList record = kRecord;
  record[21] = StoredReadingString(tube);
  EXPECT_EQ(record[21], "1000 999 998 998  996 995 37 ");

  TempDataFolder folder;
  RawDataFile file(folder.paths(), "2017-05-12", "08:30:15");
  ASSERT_TRUE(file.append(record));
  const QList<QByteArray> written = FileBytes(file.path()).split('\n');
  const QList<QByteArray> golden = FileBytes(kGolden).split('\n');
  ASSERT_EQ(written.size(), golden.size());
  for (qsizetype i = 0; i < golden.size(); ++i)
    if (i != 21) {
      EXPECT_EQ(written[i], golden[i]) << "line " << i + 1;
    }

  const QStringList lines = RawDataFile::readLines(file.path());
  const Readings reread = Readings::parse(lines[21]);
  EXPECT_EQ(reread.lost(), std::vector<int>{4});
  EXPECT_EQ(reread.values(), carried);
  EXPECT_EQ(lines[21].simplified().split(' '), QString("1000 999 998 998 996 995 37").split(' '));
  // The reference itself has no lost reading.
  EXPECT_FALSE(Readings::parse(RawDataFile::readLines(kGolden)[21]).hasLost());
}

}  // namespace
