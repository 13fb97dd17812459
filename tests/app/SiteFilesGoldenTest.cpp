// The site-settings and print-scale files against the committed references.
#include <gtest/gtest.h>

#include "GoldenFile.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "app/PrintScales.h"
#include "clinical/SiteSettingsFile.h"

using namespace tubalyx;

namespace {

// Unit, glucan and endotoxin factors, identity of a linked pair, last batch code, the three
// instrument factor lines (the last one empty).
SiteSettings Settings() {
  SiteSettings settings;
  settings.lines = {"第二人民医院", "1.05", "0.98", "RVD-32-联", "20170512", "1.1@123-456主机", "1.3@123-457副机", ""};
  return settings;
}

TEST(SiteFilesGolden, SiteSettingsAreWrittenAsTheReferenceAndReadBack) {
  TempDataFolder folder;
  const QString path = folder.paths().settingsFile();
  ASSERT_TRUE(WriteSiteSettings(Settings(), path));
  EXPECT_EQ(FileBytes(path), FileBytes(GoldenPath("HospitalName.txt")));

  SiteSettings read;
  ASSERT_TRUE(ReadSiteSettings(read, GoldenPath("HospitalName.txt")));
  EXPECT_EQ(read.lines, Settings().lines);
}

TEST(SiteFilesGolden, PrintScalesAreWrittenAsTheReferenceAndReadBack) {
  TempDataFolder folder;
  const QString path = folder.paths().printScaleFile();
  PrintScales scales;
  scales.values = {"150", "120", "150", "100", "135", "150"};
  ASSERT_TRUE(scales.write(path));
  EXPECT_EQ(FileBytes(path), FileBytes(GoldenPath("PrtScale.txt")));

  PrintScales read;
  read.values.fill("0");
  ASSERT_TRUE(read.read(GoldenPath("PrtScale.txt")));
  EXPECT_EQ(read.values, scales.values);
}

}  // namespace
