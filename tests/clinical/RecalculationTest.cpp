/*
 * Tests recomputing a stored clinical result from its raw-data record. Recalculate writes the
 * given records to a fresh run file and loads them into a RunTable. It then builds a curve set
 * from curve rows and passes both to RecalculateRow. The cases cover which threshold the item and
 * kind select, scaling by the dilution and its range bounds, the OD fallback, and refusals that
 * stop. Further tests cover which of several matching records is used, how record keys are
 * compared, and how RunTable loads long or damaged files.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "AnalysisFixtures.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/SiteSettings.h"
#include "base/NarrowText.h"
#include "kinetics/Scramblers.h"
#include "clinical/Recalculation.h"
#include "kinetics/ClinicalConcentration.h"
#include "log/TextLog.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;
using namespace analysis_fixtures;

namespace {

struct Case {
  const char* what;
  QString item, kind, dilution;
  std::vector<CliniExamStdRow> curves;
  Readings tube;
  Recalculation::Status status;
  QString meanTime, measured, cv;
};

Recalculation Recalculate(const TempDataFolder& folder, const CliniExamListRow& row, const QList<QStringList>& records,
                          const std::vector<CliniExamStdRow>& curveRows) {
  // appendRecords adds to the file, so any earlier file is removed first. Each call sees only its
  // own records.
  const QString file = folder.file("run.dat");
  QFile::remove(file);
  EXPECT_TRUE(RawDataFile::appendRecords(file, records));
  RunTable table;
  EXPECT_TRUE(table.load(file, folder.file("123.txt")));
  DiagnosticList notes;
  // Diagnostics from building the curves are collected but not checked. Settings are left at their
  // defaults.
  const ClinicalCurveSet curves(ClinicalCurveRows(QList<CliniExamStdRow>(curveRows.begin(), curveRows.end())), notes);
  const SiteSettings settings;
  return RecalculateRow(row, table, ClinicalConcentration(curves, settings, notes));
}

// Every value below is worked out by hand from the curves (concentration at dilution 1 times
// the dilution) and the tubes' onset times (Falling: 1120, 1200, 1300 s).
TEST(Recalculation, TableOfCases) {
  TempDataFolder folder;
  ConfigureTextLogs(folder.paths().databaseFolder());
  const QString lipo = kEndotoxinItem, glucan = kGlucanItem;
  using S = Recalculation::Status;
  // Onset times are 94% at 1120 s, 90% at 1200 s and 85% at 1300 s. Kinetic(item, a, b, c) gives
  // the concentrations at those three thresholds.
  const Readings tube = Falling(450, 5, 300);
  // Falls straight from reading 30 by 1 per reading: 94 % at 900 s, its chord has no sag, so
  // the curve is abnormal for lipopolysaccharide (at the end of a run only a suspicious
  // sample would be tested for it).
  const Readings straight = Falling(450, 1, 300, 30);
  const std::vector<CliniExamStdRow> straightCurves = {KineticCurve(lipo, 94, 900, 0.005),
                                                       KineticCurve(lipo, 90, 1300, 0.004),
                                                       KineticCurve(lipo, 85, 1800, 0.003)};
  const Readings neverGlucan = Falling(360, 50.0 / 260, 0);  // 1000 down to 950 at reading 360
  const Readings neverLong = Falling(450, 0, 0);
  // Plasma and serum endotoxin use 90% (0.03), other kinds 94% (0.04), and an abnormal curve 85%.
  // Glucan serum uses 94% and plasma 90%. Results are scaled by the dilution, bounds included:
  // 1200 > 1000 and 8 < 10 at dilution 2, 0.0025 × 2 = 0.005. Only whole dilutions 1…100 000 and a
  // lot with curves proceed.
  const std::vector<Case> cases = {
      {"lipopolysaccharide plasma: 90 %", lipo, "血浆", "1", Kinetic(lipo, 0.04, 0.03, 0.02), tube, S::Done, "1200",
       "0.0300 EU/mL", "0.000"},
      {"lipopolysaccharide serum: 90 %", lipo, "血清", "1", Kinetic(lipo, 0.04, 0.03, 0.02), tube, S::Done, "1200",
       "0.0300 EU/mL", "0.000"},
      {"lipopolysaccharide of kind other: 94 %", lipo, "其它", "1", Kinetic(lipo, 0.04, 0.03, 0.02), tube, S::Done,
       "1120", "0.0400 EU/mL", "0.000"},
      {"abnormal by the 94/85 ratio: 85 %", lipo, "其它", "1", Kinetic(lipo, 0.2, 0.1, 0.04), tube, S::Done, "1300",
       "0.0400 EU/mL", "0.000"},
      {"abnormal by its shape, not suspicious: 85 %", lipo, "血浆", "1", straightCurves, straight, S::Done, "1800",
       "0.0030 EU/mL", "0.000"},
      {"glucan serum: 94 %", glucan, "血清", "1", Kinetic(glucan, 60, 70, 80), tube, S::Done, "1120", "60.0 pg/mL",
       "0.000"},
      {"glucan plasma: 90 %", glucan, "血浆", "1", Kinetic(glucan, 60, 70, 80), tube, S::Done, "1200", "70.0 pg/mL",
       "0.000"},
      {"glucan plasma at dilution 2", glucan, "血浆", "2", Kinetic(glucan, 60, 70, 80), tube, S::Done, "1200",
       "140.0 pg/mL", "0.000"},
      {"glucan 600 pg/mL at dilution 1: above 500", glucan, "血浆", "1", Kinetic(glucan, 200, 600, 80), tube, S::Done,
       "1200", ">500 pg/mL", "0.000"},
      {"the same tube at dilution 2: 1200 above 1000", glucan, "血浆", "2", Kinetic(glucan, 200, 600, 80), tube,
       S::Done, "1200", ">1000 pg/mL", "0.000"},
      {"glucan 4 pg/mL at dilution 1: below 5", glucan, "血浆", "1", Kinetic(glucan, 6, 4, 3), tube, S::Done, "1200",
       "<5 pg/mL", "0.000"},
      {"the same at dilution 2: 8 below 10", glucan, "血浆", "2", Kinetic(glucan, 6, 4, 3), tube,
       S::Done, "1200", "<10 pg/mL", "0.000"},
      {"lipopolysaccharide 0.3 at dilution 10: within 0.025..2.5", lipo, "血浆", "10", Kinetic(lipo, 0.04, 0.03, 0.02),
       tube, S::Done, "1200", "0.3000 EU/mL", "0.000"},
      {"above the range with an OD curve", lipo, "血浆", "1", {Kinetic(lipo, 0.4, 0.3, 0.2)[0],
       Kinetic(lipo, 0.4, 0.3, 0.2)[1], Kinetic(lipo, 0.4, 0.3, 0.2)[2], OdCurve(lipo, 4500)}, tube, S::Done, "1200",
       ">0.25 EU/mL", "0.000"},
      {"glucan never at 90 % with an OD curve: the OD result", glucan, "血浆", "1",
       {Kinetic(glucan, 60, 70, 80)[0], Kinetic(glucan, 60, 70, 80)[1], Kinetic(glucan, 60, 70, 80)[2],
        OdCurve(glucan, 3600)}, neverGlucan, S::Done, "0.02227639", "22.3 pg/mL", "0"},
      {"glucan never at 90 % in 450 readings, no OD curve: below", glucan, "血浆", "1", Kinetic(glucan, 60, 70, 80),
       neverLong, S::Done, "4500", "<5 pg/mL", "0.000"},
      {"lipopolysaccharide never at 90 %, no OD curve: below", lipo, "血浆", "2", Kinetic(lipo, 0.04, 0.03, 0.02),
       neverLong, S::Done, "4500", "<0.005 EU/mL", "0.000"},
      {"a dilution that is no whole number stops", lipo, "血浆", "1.5", Kinetic(lipo, 0.04, 0.03, 0.02), tube,
       S::Stopped, "", "", ""},
      {"a dilution of 0 stops", lipo, "血浆", "0", Kinetic(lipo, 0.04, 0.03, 0.02), tube, S::Stopped, "", "", ""},
      {"a dilution above 100 000 stops", lipo, "血浆", "100001", Kinetic(lipo, 0.04, 0.03, 0.02), tube, S::Stopped,
       "", "", ""},
      {"no curve for the lot stops", lipo, "血浆", "1", {}, tube, S::Stopped, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same tube is used for both reading strings, so the CV is always "0.000" except with the
    // OD result.
    const CliniExamListRow row = ResultRow("张三", c.item, c.kind, c.dilution);
    const Recalculation r = Recalculate(folder, row, {RecordOf(row, c.tube, c.tube)}, c.curves);
    EXPECT_EQ(r.status, c.status) << r.message.toStdString();
    if (c.status != S::Done) continue;
    EXPECT_EQ(r.result.meanTime, c.meanTime);
    EXPECT_EQ(r.result.measured, c.measured);
    EXPECT_EQ(r.result.cv, c.cv);
  }
}

// A third reading string in the record is never used: only fields 22 and 23 count.
TEST(Recalculation, UsesTwoReadingStringsAndTheLastEqualRecord) {
  TempDataFolder folder;
  const CliniExamListRow row = ResultRow("张三", kEndotoxinItem, "血浆", "1");
  const Readings slow = Falling(450, 2.5, 300);  // 90 % at 1400 s
  QStringList early = RecordOf(row, slow, slow);
  QStringList later = RecordOf(row, Falling(450, 5, 300), Falling(450, 5, 300));
  const std::vector<CliniExamStdRow> curves = {KineticCurve(kEndotoxinItem, 94, 1120, 0.04),
                                               KineticCurve(kEndotoxinItem, 90, 1200, 0.03),
                                               KineticCurve(kEndotoxinItem, 85, 1300, 0.02)};
  // Both records match the row. The slow tube would give 1400 s, so 1200 s shows that the later
  // record is used.
  const Recalculation r = Recalculate(folder, row, {early, later}, curves);
  ASSERT_EQ(r.status, Recalculation::Status::Done);
  EXPECT_EQ(r.result.meanTime, "1200");  // the later record's tubes
  EXPECT_EQ(r.result.measured, "0.0300 EU/mL");
}

// The row's texts are trimmed, the record's fields are compared as read: a record whose field
// kept a blank is no match, a row whose column has one still finds its record.
TEST(RecordKey, TrimsTheRowButNotTheRecord) {
  TempDataFolder folder;
  const CliniExamListRow row = ResultRow("张三", kEndotoxinItem, "血浆", "1");
  const QString file = folder.file("run.dat");
  // The second reading string is left empty because only key matching is tested here.
  QStringList record = RecordOf(row, Falling(20, 0, 0), {});
  QStringList other = RecordOf(ResultRow("李四", kEndotoxinItem, "血浆", "1"), Falling(20, 0, 0), {});
  // The file's lines are written trimmed; a blank can only come from a hand-made file.
  QByteArray bytes = RawDataFile::encodeRecord(other) + RawDataFile::encodeRecord(record);
  // Record 1 is hand-written line by line, with the same encoding and CR LF. The blank in its bed
  // field is kept. It is followed by records for 李四 and 张三.
  QStringList blank = record;
  blank[RecordField::Bed - 1] = "3 ";
  QByteArray blankRecord;
  for (const QString& line : blank) blankRecord += ShiftOut(NarrowText::encode(line)) + "\r\n";
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(blankRecord + bytes);
  out.close();

  RunTable table;
  ASSERT_TRUE(table.load(file, folder.file("123.txt")));
  EXPECT_EQ(table.count(), 3);
  // findRecord counts records from 1 and returns 0 when none matches.
  EXPECT_EQ(table.findRecord(RunTable::rowKey(row)), 3);
  CliniExamListRow padded = row;
  padded["姓名"] = "  张三 ";
  EXPECT_EQ(table.findRecord(RunTable::rowKey(padded)), 3);
  CliniExamListRow withBlankBed = row;
  withBlankBed["床号"] = "3 ";  // trimmed: still the third record, never the first
  EXPECT_EQ(table.findRecord(RunTable::rowKey(withBlankBed)), 3);
  CliniExamListRow otherSequence = row;
  // A different sequence number matches none of the three records.
  otherSequence["数据串3"] = "008";
  EXPECT_EQ(table.findRecord(RunTable::rowKey(otherSequence)), 0);
}

}  // namespace

namespace {

// A file longer than 769 records is read up to them; a record cut short keeps empty fields;
// bytes that are no GBK text read as replacement characters instead of stopping the load.
TEST(RunTable, LoadsAtMost769RecordsAndToleratesDamage) {
  TempDataFolder folder;
  ConfigureTextLogs(folder.paths().databaseFolder());
  const QString file = folder.file("run.dat");
  QStringList record;
  for (int f = 1; f <= 24; ++f) record << QString("f%1").arg(f);
  QByteArray bytes;
  // 770 records are written, one more than the load takes.
  for (int r = 0; r < 770; ++r) bytes += RawDataFile::encodeRecord(record);
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  RunTable table;
  ASSERT_TRUE(table.load(file, folder.file("123.txt")));
  EXPECT_EQ(table.count(), 769);
  // The error log's first line names the limit.
  EXPECT_TRUE(NarrowText::readLines(folder.paths().errorLog()).value(0).contains("769"));

  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Record 2 has a line of bytes that are not GBK, then "partial", then nothing. Its field 1 reads
  // as replacement characters, field 2 as "partial", and the rest as empty.
  out.write(RawDataFile::encodeRecord(record) + "\xff\xfe\x81\r\n" + ShiftOut("partial") + "\r\n");
  out.close();
  ASSERT_TRUE(table.load(file, folder.file("123.txt")));
  EXPECT_EQ(table.count(), 2);
  EXPECT_EQ(table.field(2, 2), "partial");
  EXPECT_EQ(table.field(2, 3), "");
  EXPECT_FALSE(table.field(2, 1).isEmpty());
  EXPECT_EQ(table.field(1, 24), "f24");

  // A failed load empties the table: the two records from the previous load are gone.
  EXPECT_FALSE(table.load(folder.file("missing.dat"), folder.file("123.txt")));
  EXPECT_EQ(table.count(), 0);
}

}  // namespace
