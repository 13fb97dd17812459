// A clinical raw-data record against the committed reference: GBK, every byte shifted, CR LF.
#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "clinical/RawDataFile.h"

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
