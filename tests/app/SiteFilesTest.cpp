/*
 * Tests reading and writing the site-settings and print-scale files. writeShifted stores lines the
 * way the settings file holds them, narrow-encoded and then passed through ShiftOut. The tests
 * cover the two factors defaulting to 1, RefusedFactors naming any factor outside 0.2–2 by file
 * line and value, and a write that emits all eight shifted lines and reads back equal. Print
 * scales are plain lines that default to 150. A missing file makes both reads return false.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "app/PrintScales.h"
#include "clinical/FactorCheck.h"
#include "clinical/SiteSettingsFile.h"
#include "kinetics/Scramblers.h"

using namespace tubalyx;

namespace {
// writeRawLines is given bytes already shifted, so the writer applies no shift of its own; an
// ASSERT failure here ends only this helper.
void writeShifted(const QString& path, const QStringList& lines) {
  QList<QByteArray> raw;
  for (const QString& line : lines) raw << ShiftOut(NarrowText::encode(line));
  ASSERT_TRUE(NarrowText::writeRawLines(path, raw));
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // An unreadable file yields empty bytes, so byte comparisons fail instead of throwing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

TEST(SiteSettings, ReadsShiftedLinesAndDefaultsTheTwoFactors) {
  TempDataFolder folder;
  const QString path = folder.paths().settingsFile();
  const struct {
    QString stored;
    QString read;
  } factors[] = {{"0", "1"}, {"abc", "1"}, {"", "1"}, {"0.00", "1"}, {"1.05", "1.05"}};
  for (const auto& f : factors) {
    SCOPED_TRACE(f.stored.toStdString());
    writeShifted(path, {"人民医院", f.stored, f.stored});
    SiteSettings settings;
    ASSERT_TRUE(ReadSiteSettings(settings, path));
    EXPECT_EQ(settings.unitName(), "人民医院");
    EXPECT_EQ(settings.glucanFactor(), f.read);
    EXPECT_EQ(settings.endotoxinFactor(), f.read);
    for (int i = 3; i < SiteSettings::kLineCount; ++i) EXPECT_EQ(settings.lines[i], "");
  }
}

// A factor outside 0.2–2 is kept as read (so it can be named) and refused; 0 and texts that
// are no number keep their old meaning of 1, and an instrument line's 0 means "none of its own".
TEST(SiteSettings, FactorsOutsideTheCalibrationRangeAreRefusedByLineAndValue) {
  TempDataFolder folder;
  const QString path = folder.paths().settingsFile();
  // refusedLines are 1-based file lines: 2 and 3 hold the two factors, 6 to 8 the instrument lines
  // written as factor@name. "0.2" and "2" pass, so both ends of the range are allowed.
  const struct {
    QStringList lines;
    QList<int> refusedLines;
    QStringList refusedValues;
  } cases[] = {
      {{"医院", "-1", "1.05"}, {2}, {"-1"}},
      {{"医院", "1", "9.05"}, {3}, {"9.05"}},
      {{"医院", "0.2", "2"}, {}, {}},
      {{"医院", "0.19", "2.0001"}, {2, 3}, {"0.19", "2.0001"}},
      {{"医院", "0", "abc"}, {}, {}},
      {{"医院", "1", "1", "RVD-32-联", "", "9@RVD-1主机", "0@RVD-2副机", "1.1@RVD-3"}, {6}, {"9@RVD-1主机"}},
      {{"医院", "1", "1", "", "", "@RVD-1", "-0.5@RVD-2", ""}, {7}, {"-0.5@RVD-2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.join("|").toStdString());
    writeShifted(path, c.lines);
    SiteSettings settings;
    ASSERT_TRUE(ReadSiteSettings(settings, path));
    QList<int> lines;
    QStringList values;
    for (const RefusedFactor& r : RefusedFactors(settings)) {
      lines << r.line;
      values << r.value;
    }
    EXPECT_EQ(lines, c.refusedLines);
    EXPECT_EQ(values, c.refusedValues);
    if (!c.refusedLines.isEmpty()) {
      // Converts the 1-based line to an index to check that the refused value is kept as read, not
      // replaced by 1.
      EXPECT_EQ(settings.lines[size_t(c.refusedLines[0] - 1)], c.lines[c.refusedLines[0] - 1]);
    }
  }
}

TEST(SiteSettings, WritesAllEightLinesShiftedWithPlainLineEnds) {
  TempDataFolder folder;
  const QString path = folder.paths().settingsFile();
  writeShifted(path, {"一院", "1", "2"});
  SiteSettings settings;
  ReadSiteSettings(settings, path);
  settings.unitName() = "第二人民医院 5/8";
  settings.lines[5] = "1.2@128孔联主机";
  ASSERT_TRUE(WriteSiteSettings(settings, path));

  const QByteArray bytes = fileBytes(path);
  // Eight CRLF pairs and eight LFs in all mean every LF belongs to a line end.
  EXPECT_EQ(bytes.count("\r\n"), 8);
  EXPECT_EQ(bytes.count('\n'), 8);  // no shifted byte became a line end
  // The plain encoding of the name is absent, so the shift was applied.
  EXPECT_FALSE(bytes.contains(NarrowText::encode("医院")));

  SiteSettings again;
  ASSERT_TRUE(ReadSiteSettings(again, path));
  EXPECT_EQ(again.lines, settings.lines);
}

TEST(PrintScales, ReadsSixLinesWithDefaultAndWritesThemBack) {
  TempDataFolder folder;
  const QString path = folder.paths().printScaleFile();
  ASSERT_TRUE(NarrowText::writeLines(path, {"120", "", "0", "x", "90"}));
  PrintScales scales;
  ASSERT_TRUE(scales.read(path));
  // "", "0" and "x" fall back to 150, and so does the sixth line, which the file lacks.
  const std::array<QString, 6> expected{"120", "150", "150", "150", "90", "150"};
  EXPECT_EQ(scales.values, expected);

  scales.values[1] = "75";
  ASSERT_TRUE(scales.write(path));
  // Scales are written unshifted with CRLF ends.
  EXPECT_EQ(fileBytes(path), QByteArray("120\r\n75\r\n150\r\n150\r\n90\r\n150\r\n"));
}

TEST(SiteFiles, MissingFilesGiveEmptySettingsWithoutFactorDefaultAndDefaultScales) {
  TempDataFolder folder;
  SiteSettings settings;
  PrintScales scales;
  EXPECT_FALSE(ReadSiteSettings(settings, folder.paths().settingsFile()));
  EXPECT_FALSE(scales.read(folder.paths().printScaleFile()));
  // Unlike a file that is read, a missing one leaves the factor lines empty rather than 1.
  for (const QString& line : settings.lines) EXPECT_EQ(line, "");
  for (const QString& v : scales.values) EXPECT_EQ(v, "150");
}

