/*
 * Tests ProductAnalysis on runs written by the fixture. LoadProductRun reads a stored run's head
 * and per-tube readings, and open() derives onsets, group means and CVs, the standard curve,
 * measured values, recoveries and results into a fixed grid with equation and correlation texts.
 * The fixture's standards follow an exact power law, so expected cells can be worked out by hand.
 * Further tests cover toggling tubes in and out of the fit, falling back to the lots' curve file,
 * a bad interval, a raised threshold, damaged, missing and legacy data, and the plain copy written
 * on each load.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "LogCapture.h"
#include "QtPrinters.h"
#include "AnalysisFixture.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "db/TestDataListTable.h"
#include "kinetics/Scramblers.h"
#include "product/CurveFile.h"
#include "product/ProductAnalysis.h"
#include "product/ProductRunLoad.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

// Members are built in declaration order, so folder exists before database and analysis take its
// paths.
class ProductAnalysisTest : public ::testing::Test {
 protected:
  // The database is started and folders created only after every member is built, before any test
  // body runs.
  ProductAnalysisTest() : database(folder.paths()), analysis(folder.paths(), prompter) {
    database.start();
    folder.paths().createFolders();
  }
  void openRun(const std::vector<fixture::Tube>& tubes = fixture::Tubes()) {
    const TestHeadRow row = fixture::WriteRun(database.db(), folder.paths(), tubes);
    const auto loaded = LoadProductRun(database.db(), folder.paths(), row, prompter);
    ASSERT_TRUE(loaded);
    analysis.open(loaded->records);
  }
  // Tubes 0 and 1 are controls and 2 to 7 hold the three standard levels in pairs. Keeping 2
  // levels erases indices 6 and 7, so every later tube moves up two rows.
  std::vector<fixture::Tube> withoutStandards(int keepLevels) {
    std::vector<fixture::Tube> tubes = fixture::Tubes();
    tubes.erase(tubes.begin() + 2 + 2 * keepLevels, tubes.begin() + 8);
    return tubes;
  }

  LogCapture errors;
  TempDataFolder folder;
  ResultsDatabase database;
  ScriptedPrompter prompter;
  ProductAnalysis analysis;
};

// Every cell of the fixture run, worked out from the exact power law of its standards:
// C = 0.25 (1200 / T)^3 EU/mL (a = lg 1200 + lg(0.25)/3, b = -1/3).
TEST_F(ProductAnalysisTest, FixtureRunGoldenTable) {
  openRun();
  const QString U = "EU/mL ";
  // Worked checks: 3600 s gives 0.25 / 27 = 0.00926. The spike at 900 s gives 0.59259, so recovery
  // is (0.59259 - 0.25) / 0.5 = 68.52 %. Tube 15 at 2500 s gives 0.02765, × 4 = 0.111. Its result
  // is reported as below 4 × 0.03125, the lowest standard times the dilution. Tube 16 at 500 s
  // gives 3.456 / 2 mg/mL = 1.728 EU/mg, reported as above 2 / 2.
  const std::map<int, GridRow> expected = {
      {1, {"1", "阴性对照(-)", "", "", "", "", ">3600", ">3600.0", "0.00", "<0.00926", "", ""}},
      {2, {"2", "阴性对照(-)", "", "", "", "", ">3600", "", "", "", "", ""}},
      {3, {"3", "内毒素标准", "EC1", "", "2", "", "600", "600.0", "0.00", "2.00000", "", ""}},
      {4, {"4", "内毒素标准", "EC1", "", "2", "", "600", "", "", "", "", ""}},
      {5, {"5", "内毒素标准", "EC1", "", "0.25", "", "1200", "1200.0", "0.00", "0.25000", "", ""}},
      {6, {"6", "内毒素标准", "EC1", "", "0.25", "", "1200", "", "", "", "", ""}},
      {7, {"7", "内毒素标准", "EC1", "", "0.03125", "", "2400", "2400.0", "0.00", "0.03125", "", ""}},
      {8, {"8", "内毒素标准", "EC1", "", "0.03125", "", "2400", "", "", "", "", ""}},
      {9, {"9", "样品A", "L1", "10×", "", "", "1190", "1200.0", "1.18", "0.25000", "2.500 " + U, "2.500 " + U}},
      {10, {"10", "样品A", "L1", "10×", "", "", "1210", "", "", "", "", ""}},
      {11, {"11", "样品A", "L1", "10×", "0.5", "68.52", "900", "900.0", "0.00", "0.59259", "", ""}},
      {12, {"12", "样品A", "L1", "10×", "0.5", "", "900", "", "", "", "", ""}},
      {13, {"13", "阳性对照(+)", "", "", "0.5", "86.40", "1000", "1000.0", "0.00", "0.43200", "", ""}},
      {14, {"14", "阳性对照(+)", "", "", "0.5", "", "1000", "", "", "", "", ""}},
      {15, {"15", "样品B", "L2", "4×", "", "", "2500", "2500.0", "0.00", "0.02765", "0.111 " + U, "<0.125 " + U}},
      {16, {"16", "样品C", "L3", "2mg/mL", "", "", "500", "500.0", "0.00", "3.45600", "1.728 EU/mg", ">1.000 EU/mg"}},
      {17, {}},  // ten readings only: the file keeps no plan cells for it
      {18, {"18", "样品E", "L5", "1×", "", "", ">3600", ">3600.0", "0.00", "<0.00926", "<0.009 " + U, "<0.031 " + U}},
      {19, {"19", "样品F", "L6", "abc", "", "", "1200", "1200.0", "0.00", "0.25000", "0.250 " + U, "0.250 " + U}},
      {20, {"20", "内毒素标准--无效", "EC1", "", "0.25", "", "3000", "", "", "", "", ""}},
  };
  // Every row up to kGridRows is checked, and a tube missing from the map must be entirely empty.
  for (int tube = 1; tube <= kGridRows; ++tube) {
    const auto it = expected.find(tube);
    const GridRow want = it == expected.end() ? GridRow{} : it->second;
    for (int c = 0; c < kGridColumns; ++c)
      EXPECT_EQ(analysis.grid()[size_t(tube - 1)][size_t(c)], want[size_t(c)]) << "tube " << tube << " column " << c;
  }
  // a = lg 1200 + lg 0.25 / 3 = 3.0792 - 0.2007 = 2.8785.
  EXPECT_EQ(analysis.equationText(), "LgTg=2.8785-0.3333LgC");
  // The standards lie exactly on the law, so r rounds to -1.
  EXPECT_EQ(analysis.correlationText(), "-1.0000");
  EXPECT_EQ(analysis.head()[HeadField::Operator], "张三");
  EXPECT_TRUE(analysis.canStoreCurve());
  // A clean run must open without any message to the user.
  EXPECT_TRUE(prompter.asked().isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_F(ProductAnalysisTest, ToggleRemovesAStandardFromTheFitAndRestoresItsName) {
  openRun();
  // toggleValid takes a 0-based row index and marks the tube invalid by its name suffix.
  ASSERT_TRUE(analysis.toggleValid(2));  // tube 3, one of the two tubes at 2 EU/mL
  EXPECT_EQ(analysis.grid()[2][G::Name], "内毒素标准--无效");
  // The mean moves to the first still-valid tube of the group.
  EXPECT_EQ(analysis.grid()[3][G::MeanTime], "600.0");  // its twin now leads the group
  // The remaining points still lie on the law, so the equation is unchanged.
  EXPECT_EQ(analysis.equationText(), "LgTg=2.8785-0.3333LgC");

  // At 3000 s tube 20 is off the law, so including it shifts the fit, and toggling it again
  // restores both the name and the fit.
  ASSERT_TRUE(analysis.toggleValid(19));  // tube 20 (3000 s at 0.25) joins the fit
  EXPECT_EQ(analysis.grid()[19][G::Name], "内毒素标准");
  EXPECT_NE(analysis.equationText(), "LgTg=2.8785-0.3333LgC");
  ASSERT_TRUE(analysis.toggleValid(19));
  EXPECT_EQ(analysis.grid()[19][G::Name], "内毒素标准--无效");
  EXPECT_EQ(analysis.equationText(), "LgTg=2.8785-0.3333LgC");
  EXPECT_EQ(analysis.grid()[8][G::Result], "2.500 EU/mL ");

  // Down to two concentrations: no curve, and no results left from the old one.
  ASSERT_TRUE(analysis.toggleValid(6));
  // Indices 6 and 7 are the 0.03125 pair. Losing them leaves two levels, so the curve is dropped
  // and the measured and result cells are cleared, while times stay.
  ASSERT_TRUE(analysis.toggleValid(7));
  EXPECT_TRUE(prompter.wasTold(kTooFewStandardsMessage));
  EXPECT_FALSE(analysis.curve());
  EXPECT_EQ(analysis.grid()[8][G::MeanTime], "1200.0");
  EXPECT_EQ(analysis.grid()[8][G::Measured], "");
  EXPECT_EQ(analysis.grid()[8][G::Result], "");
  // Index 16 is tube 17, which has no name, so there is nothing to toggle.
  EXPECT_FALSE(analysis.toggleValid(16));  // tube 17 has no name
}

TEST_F(ProductAnalysisTest, TooFewStandardsWithoutCurveFileGivesTimesOnly) {
  // With two levels and no LOT1_EC1.std file, the user is told twice and only times are computed.
  openRun(withoutStandards(2));
  const QString path = folder.paths().standardFolder() + "/LOT1_EC1.std";
  EXPECT_EQ(prompter.texts(), QStringList({path + "不存在", kNoCurveMessage}));
  EXPECT_FALSE(analysis.curve());
  // Index 6 is tube 9 once the two standard rows are gone.
  const GridRow& sample = analysis.grid()[6];  // 样品A after the removed standards
  EXPECT_EQ(sample[G::Name], "样品A");
  EXPECT_EQ(sample[G::Onset], "1190");
  EXPECT_EQ(sample[G::MeanTime], "1200.0");
  EXPECT_EQ(sample[G::Cv], "1.18");
  for (int c : {int(G::Recovery), int(G::Measured), int(G::Reference), int(G::Result)})
    EXPECT_EQ(sample[size_t(c)], "") << c;
}

TEST_F(ProductAnalysisTest, TooFewStandardsUseTheLotsCurveFileAndRefuseToggles) {
  // The fixture's own curve stored under the run's lots, then a run with two standard levels.
  openRun();
  // The curve file is named after the run's lots, so the second run finds it without being asked.
  ASSERT_TRUE(WriteCurveFile(folder.paths().standardFolder() + "/LOT1_EC1.std", analysis.curveFileHead(),
                             *analysis.curve(), analysis.curvePoints()));
  ProductAnalysis second(folder.paths(), prompter);
  // A different time makes this a separate stored run.
  const TestHeadRow row = fixture::WriteRun(database.db(), folder.paths(), withoutStandards(2), fixture::Head(), "10:00:00");
  second.open(LoadProductRun(database.db(), folder.paths(), row, prompter)->records);
  EXPECT_TRUE(prompter.asked().isEmpty()) << prompter.texts().join("|").toStdString();
  EXPECT_EQ(second.curveSource(), CurveSource::LinearFile);
  // The "**" prefix marks an equation taken from a curve file. Such a curve cannot be stored
  // again, and toggles are refused.
  EXPECT_EQ(second.equationText(), "**LgTg=2.8785-0.3333LgC");
  EXPECT_FALSE(second.canStoreCurve());
  EXPECT_EQ(second.grid()[6][G::Result], "2.500 EU/mL ");
  // Under a file curve the standards also get measured values, which the run's own fit leaves
  // empty.
  EXPECT_EQ(second.grid()[2][G::Measured], "2.00000");  // file curve: standards are measured too
  EXPECT_FALSE(second.toggleValid(2));
  EXPECT_TRUE(prompter.wasTold(kToggleRefusedMessage));
}

TEST_F(ProductAnalysisTest, InvalidCurveFileIsRefusedAndChangesNothing) {
  openRun();
  const QString bad = folder.file("bad.std");
  // A two-line file is not a curve file. The run's own curve and results must survive the attempt.
  NarrowText::writeLines(bad, {"x", "y"});
  EXPECT_FALSE(analysis.loadCurveFile(bad));
  EXPECT_TRUE(prompter.wasTold(kCurveFileError));
  EXPECT_EQ(analysis.curveSource(), CurveSource::Run);
  EXPECT_EQ(analysis.grid()[8][G::Result], "2.500 EU/mL ");
}

TEST_F(ProductAnalysisTest, BadIntervalFallsBackToTenSeconds) {
  ProductHead head = fixture::Head();
  // An unreadable interval is told and replaced with 10 s, the fixture's own interval, so results
  // match the clean run.
  head[HeadField::Interval] = "x";
  const TestHeadRow row = fixture::WriteRun(database.db(), folder.paths(), fixture::Tubes(), head);
  analysis.open(LoadProductRun(database.db(), folder.paths(), row, prompter)->records);
  EXPECT_TRUE(prompter.wasTold(kIntervalErrorMessage));
  EXPECT_EQ(analysis.intervalSeconds(), 10);
  EXPECT_EQ(analysis.grid()[8][G::Result], "2.500 EU/mL ");
}

TEST_F(ProductAnalysisTest, HigherThresholdGivesEarlierOnsets) {
  openRun();
  analysis.setThresholdPercent(96);
  analysis.reanalyse();
  // Reading 59 is at 100 %, reading 60 at 95 %: 96 % lies four fifths of the way.
  EXPECT_EQ(analysis.grid()[2][G::Onset], "598");
}

TEST_F(ProductAnalysisTest, DamagedFilesNeverCrashTheAnalysis) {
  const TestHeadRow row = fixture::WriteRun(database.db(), folder.paths());
  const QString path = RunDataFilePath(folder.paths(), row);
  QList<QByteArray> lines = NarrowText::readRawLines(path);
  struct Case {
    const char* what;
    QList<QByteArray> lines;
  };
  QList<QByteArray> longer = lines;
  for (int i = 0; i < 50; ++i) longer << lines[5];
  QList<QByteArray> garbled = lines;
  for (int i = 1; i < 20; ++i) garbled[i] = QByteArray("##\xff\xfe##abc#").repeated(i);
  const Case cases[] = {{"cut short", lines.mid(0, 12)}, {"more than 130 lines", longer},
                        {"garbled lines", garbled},      {"empty", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The data file is overwritten for each case. The test only requires that loading and opening
    // finish.
    ASSERT_TRUE(NarrowText::writeRawLines(path, c.lines));
    const auto loaded = LoadProductRun(database.db(), folder.paths(), row, prompter);
    ASSERT_TRUE(loaded);
    analysis.open(loaded->records);
  }
}

TEST_F(ProductAnalysisTest, LegacyRunMovesItsReadingsIntoTheShiftedFile) {
  TestHeadRow row;
  row.head = fixture::Head();
  // The head is stored without a data-file path, so the readings live only in the tube rows'
  // strings.
  row.testId = AppendTestHead(database.db(), row);  // no stored file path
  const std::vector<fixture::Tube> tubes = fixture::Tubes();
  for (std::size_t i = 0; i < 16; ++i) {
    QStringList readings;
    for (int r : tubes[i].readings) readings << QString::number(r);
    const TubeRow& t = tubes[i].row;
    AppendTestDataRow(database.db(), row.testId,
                      {0, {QString::number(i + 1), t.name, t.lot, t.dilution, t.concentration, " ", "360"},
                       readings.join(' ')});
  }
  // Row 129 is a non-tube record, outside the tube range.
  AppendTestDataRow(database.db(), row.testId, {0, {"129", "反应器温度记录", "", "", "", "", "2"}, "370 371"});
  const auto loaded = LoadProductRun(database.db(), folder.paths(), row, prompter);
  ASSERT_TRUE(loaded);
  // Loading moves the readings into a new data file under a path built from the run's time, tells
  // the user, and empties every database reading string.
  EXPECT_TRUE(prompter.wasTold(kSavingCurvesMessage));
  EXPECT_TRUE(loaded->dataFile.endsWith("Instr/201705/2017-05-03_094107.dat"));
  for (const TestDataRow& r : TestDataRows(database.db(), row.testId)) EXPECT_EQ(r.dataString, "");
  // The shifted file is not readable as plain text.
  EXPECT_NE(NarrowText::readRawLines(loaded->dataFile).value(0), QByteArray("1"));
  analysis.open(loaded->records);
  EXPECT_EQ(analysis.grid()[8][G::Result], "2.500 EU/mL ");
  EXPECT_EQ(analysis.equationText(), "LgTg=2.8785-0.3333LgC");
  // Opened a second time: the readings now come from the file.
  analysis.open(LoadProductRun(database.db(), folder.paths(), row, prompter)->records);
  EXPECT_EQ(analysis.grid()[10][G::Recovery], "68.52");
}

TEST_F(ProductAnalysisTest, MissingFileIsToldNotCrashed) {
  TestHeadRow row;
  row.head = fixture::Head();
  // The path points at a file that does not exist. The load must return nothing and give exactly
  // one message.
  row.dataFilePath = "\\Instr\\201705\\gone.dat";
  row.testId = AppendTestHead(database.db(), row);
  EXPECT_FALSE(LoadProductRun(database.db(), folder.paths(), row, prompter));
  EXPECT_EQ(prompter.asked().size(), 1);
  EXPECT_TRUE(prompter.texts().first().endsWith("gone.dat不存在"));
}

TEST_F(ProductAnalysisTest, PlainCopyFollowsTheOpenedRunAndIsLeftAloneWhenUnchanged) {
  const QString copy = folder.paths().inDatabaseFolder("Tubalyx.ini");
  ProductHead other = fixture::Head();
  other[0] = "2017-04-20_08:00:00";
  const TestHeadRow first = fixture::WriteRun(database.db(), folder.paths());
  const TestHeadRow second = fixture::WriteRun(database.db(), folder.paths(), fixture::Tubes(), other, "08:00:00");
  auto open = [&](const TestHeadRow& row) { ASSERT_TRUE(LoadProductRun(database.db(), folder.paths(), row, prompter)); };
  open(first);
  const QStringList firstCopy = NarrowText::readLines(copy);
  // The copy holds 10 head lines plus 8 lines for each of 129 tubes.
  ASSERT_EQ(firstCopy.size(), 10 + 129 * 8);
  EXPECT_EQ(firstCopy.first(), "2017-05-03_09:41:07");
  // Tube 9's block starts at 10 + 8 × 8, and its name is the block's second line.
  EXPECT_EQ(firstCopy[10 + 8 * 8 + 1], "样品A");  // tube 9's name
  const QDateTime longAgo(QDate(2017, 5, 3), QTime(12, 0));
  {
    QFile file(copy);
    // The modification time is backdated so that any rewrite would show as a changed time.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(longAgo, QFileDevice::FileModificationTime));
  }
  open(first);  // unchanged content: not written again
  EXPECT_EQ(QFileInfo(copy).lastModified(), longAgo);
  // Opening another run rewrites the copy, and reopening the first brings back identical lines.
  open(second);
  EXPECT_EQ(NarrowText::readLines(copy).first(), "2017-04-20_08:00:00");
  open(first);
  EXPECT_EQ(NarrowText::readLines(copy), firstCopy);
}

}  // namespace
