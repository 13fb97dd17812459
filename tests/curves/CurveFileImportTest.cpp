#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "CurveFixture.h"
#include "base/NarrowText.h"
#include "curves/ClinicalCurveFile.h"
#include "kinetics/Scramblers.h"
#include "log/OperationLog.h"

using namespace tubalyx;

namespace {

const QString kComplete = "导入完成！程序将关闭，请重新启动软件！";
const QString kIncomplete = "导入失败，请将所有标曲文件放到同一文件夹后再重新导入！";
const QString kContentError = "数据文件内容错误！";
const QString kExists = "此曲线已存在！";

// Messages that begin with the fixed text and go on to name the file and the reason.
int ToldStartingWith(const ScriptedPrompter& prompter, const QString& start) {
  int count = 0;
  for (const QString& text : prompter.texts()) count += text.startsWith(start) ? 1 : 0;
  return count;
}

bool FolderIsEmptyForTest(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

bool ToldContaining(const ScriptedPrompter& prompter, const QString& part) {
  for (const QString& text : prompter.texts())
    if (text.contains(part)) return true;
  return false;
}

void ReplaceLine(const QString& path, int line, const QString& text) {
  QStringList lines = NarrowText::readLines(path);
  lines[line - 1] = text;
  ASSERT_TRUE(NarrowText::writeLines(path, lines));
}

class CurveFileImportTest : public CurveFixture {
 protected:
  QString stdFolder() const { return folder.paths().standardFolder(); }
};

TEST_F(CurveFileImportTest, ACompleteSetIsStoredAndReadsBackThroughTheCurveLookup) {
  const QStringList files = writeSet(GlucanLot(), stdFolder());
  prompter.answerFiles({files[2]});
  EXPECT_TRUE(engine().importChosenSet());

  EXPECT_EQ(prompter.texts(), QStringList({"导入标准曲线", "第 1 条标准曲线导入成功！", "第 2 条标准曲线导入成功！",
                                           "第 3 条标准曲线导入成功！", "第 4 条标准曲线导入成功！",
                                           "第 5 条标准曲线导入成功！", kComplete}));
  expectLotReadsBack(GlucanLot());
  const QList<CliniExamStdRow> rows = stored();
  ASSERT_EQ(rows.size(), 5);
  const ClinicalCurveFile first = ClinicalCurveFile::read(stdFolder() + "/BG26A0101_3600.std");  // first by name
  EXPECT_EQ(rows[0].date, first.line(1));
  EXPECT_EQ(rows[0].lot, first.line(3));
  EXPECT_EQ(rows[0].kitLot, "BG26A0101");
  EXPECT_EQ(rows[0].correlation, first.line(13));
  EXPECT_EQ(rows[0].threshold, first.line(16));
}

TEST_F(CurveFileImportTest, ImportingTheSameSetAgainStoresNothingAndEndsNothing) {
  const QStringList files = writeSet(GlucanLot(), stdFolder());
  ASSERT_TRUE(engine().importSetOf(files[0]));
  prompter.clear();

  EXPECT_FALSE(engine().importSetOf(files[0]));
  EXPECT_EQ(prompter.texts().size(), 5);
  EXPECT_EQ(ToldStartingWith(prompter, kExists), 5);
  EXPECT_TRUE(ToldContaining(prompter, "BG26A0101_90.std"));
  EXPECT_EQ(stored().size(), 5);
}

TEST_F(CurveFileImportTest, OnlyThePickedLotIsTakenFromAFolderOfSeveralLots) {
  const QStringList glucan = writeSet(GlucanLot(), stdFolder());
  writeSet(EndotoxinLot(), stdFolder());
  ASSERT_TRUE(engine().importSetOf(glucan[4]));
  for (const CliniExamStdRow& row : stored()) EXPECT_EQ(row.item, kGlucanItem);
  EXPECT_EQ(stored().size(), 5);
}

TEST_F(CurveFileImportTest, AnIncompleteSetIsNotStoredAndEarlierCurvesStay) {
  writeSet(EndotoxinLot(), stdFolder());
  ASSERT_TRUE(engine().importSetOf(stdFolder() + "/LPS2611B07_95.std"));
  const QStringList files = writeSet(GlucanLot(), folder.file("partial"));
  ASSERT_TRUE(QFile::remove(files[4]));  // four shares of 2000
  prompter.clear();

  EXPECT_FALSE(engine().importSetOf(files[0]));
  EXPECT_EQ(ToldStartingWith(prompter, kIncomplete), 1);
  EXPECT_TRUE(ToldContaining(prompter, "8000"));
  EXPECT_FALSE(prompter.wasTold(kComplete));
  EXPECT_FALSE(ToldContaining(prompter, "导入成功"));
  EXPECT_EQ(stored().size(), 5);  // the endotoxin lot only
  expectLotReadsBack(EndotoxinLot());
}

// One damaged file spoils its whole set, even when the other shares happen to add up.
TEST_F(CurveFileImportTest, AnyDamagedFileKeepsTheWholeSetOut) {
  struct Damage {
    const char* what;
    std::function<void(const QString&)> apply;
  };
  const QList<Damage> damages = {
      {"plain coefficient", [](const QString& p) { ReplaceLine(p, 10, "2.812"); }},
      {"truncated after line 12", [](const QString& p) { NarrowText::writeLines(p, NarrowText::readLines(p).mid(0, 12)); }},
      {"marker missing", [](const QString& p) { ReplaceLine(p, 17, "TTR"); }},
      {"lot of no known item", [](const QString& p) { ReplaceLine(p, 3, EncodeLot("XX2611B07")); }},
      {"lot not a code", [](const QString& p) { ReplaceLine(p, 3, "BG26A0101"); }},
      {"coefficient not a number", [](const QString& p) { ReplaceLine(p, 11, BlockScramble("-0.31x5")); }},
      {"written in UTF-8", [](const QString& p) {
         QStringList lines = NarrowText::readLines(p);
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         f.write(lines.join("\r\n").toUtf8());
       }},
      {"missing line ends, one long line", [](const QString& p) {
         const QStringList lines = NarrowText::readLines(p);
         QFile f(p);
         f.open(QIODevice::WriteOnly);
         f.write(lines.join(" ").toLatin1());
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const QString where = folder.file(QString("set%1").arg(&damage - damages.data()));
    QStringList files = writeSet(GlucanLot(), where);
    damage.apply(files[1]);
    prompter.clear();

    EXPECT_FALSE(engine().importSetOf(files[0]));
    EXPECT_EQ(ToldStartingWith(prompter, kContentError), 1);
    EXPECT_TRUE(ToldContaining(prompter, QFileInfo(files[1]).fileName()));
    // Success is said only for what was stored.
    EXPECT_FALSE(ToldContaining(prompter, "导入成功"));
    EXPECT_EQ(ToldStartingWith(prompter, kIncomplete), 0);
    EXPECT_EQ(stored().size(), 0);
  }
}

TEST_F(CurveFileImportTest, ADamagedFileDoesNotCompleteASetWhoseSharesStillAddUp) {
  DemoLot lot = GlucanLot();
  const QStringList files = writeSet(lot, stdFolder());
  // A sixth file of the lot, damaged: the five good shares still add up to 10000.
  QStringList extra = DemoCurveFileLines(lot, 0);
  extra[9] = "2.812";
  ASSERT_TRUE(NarrowText::writeLines(stdFolder() + "/BG26A0101_99.std", extra));

  EXPECT_FALSE(engine().importSetOf(files[0]));
  EXPECT_EQ(ToldStartingWith(prompter, kContentError), 1);
  // The last word names the damaged file and its line, not the folder layout.
  EXPECT_EQ(ToldStartingWith(prompter, kIncomplete), 0);
  EXPECT_TRUE(ToldContaining(prompter, "BG26A0101_99.std 内容错误（第10行"));
  EXPECT_FALSE(ToldContaining(prompter, "导入成功"));
  EXPECT_EQ(stored().size(), 0);
}

TEST_F(CurveFileImportTest, CancellingTheFileChoiceDoesNothing) {
  EXPECT_FALSE(engine().importChosenSet());
  EXPECT_EQ(prompter.texts(), QStringList({"导入标准曲线"}));
}

TEST_F(CurveFileImportTest, StartUpImportTakesEveryFileThenEmptiesTheDropFolder) {
  const QString drop = folder.paths().curveDropFolder();
  writeSet(EndotoxinLot(), drop);
  QDir(drop).mkpath("old");
  NarrowText::writeLines(drop + "/old/notes.txt", {"x"});

  EXPECT_TRUE(engine().importAtStartup(drop));
  EXPECT_EQ(prompter.texts(), QStringList({kComplete + " "}));
  expectLotReadsBack(EndotoxinLot());
  EXPECT_FALSE(QFile::exists(drop + "/old/notes.txt"));
  // An emptied sub-folder would keep the drop folder from being empty: the question would come
  // back at every start with nothing to import.
  EXPECT_TRUE(FolderIsEmptyForTest(drop));
}

// Curves already stored do not stop the walk: the other lot is still imported, and the files
// whose curves are all in the table leave the drop folder.
TEST_F(CurveFileImportTest, StartUpImportGoesOnPastCurvesAlreadyStored) {
  const QString drop = folder.paths().curveDropFolder();
  const QStringList files = writeSet(GlucanLot(), stdFolder());
  ASSERT_TRUE(engine().importSetOf(files[0]));
  writeSet(GlucanLot(), drop);
  writeSet(EndotoxinLot(), drop);  // sorts after the stored lot
  prompter.clear();

  EXPECT_TRUE(engine().importAtStartup(drop));
  EXPECT_EQ(ToldStartingWith(prompter, kExists), 5);
  EXPECT_EQ(prompter.texts().last(), kComplete + " ");
  EXPECT_EQ(stored().size(), 10);
  expectLotReadsBack(EndotoxinLot());
  EXPECT_TRUE(QDir(drop).isEmpty());
}

// One bad file keeps its own lot out, not every lot; the good lot is imported, and no file of a
// lot left out is deleted. Files that are no curve files at all (an 8 GB sparse file, a link
// to /dev/zero, a pipe) are not read: each is named with its reason. Every refused file is
// moved beside the drop folder with its reason in the operation log, so the drop folder is
// empty afterwards and the start-up question does not come back for them.
TEST_F(CurveFileImportTest, StartUpImportTakesTheGoodLotsAndMovesTheFilesOfTheOthersAside) {
  auto log = OpenOperationLog(folder.paths().logDatabase(), prompter, clock);
  ASSERT_TRUE(log);
  InstallOperationLog(log.get());
  const QString drop = folder.paths().curveDropFolder();
  writeSet(GlucanLot(), drop);
  const QStringList endotoxin = writeSet(EndotoxinLot(), drop);
  ReplaceLine(endotoxin[2], 10, "2.955");
  QFile huge(drop + "/huge.std");
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  ASSERT_TRUE(huge.resize(qint64(8) << 30));  // sparse: no blocks written
  huge.close();
  ASSERT_TRUE(QFile::link("/dev/zero", drop + "/zero.std"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(drop + "/pipe.std").constData(), 0600), 0);
  QDir(drop).mkpath("old/older");

  EXPECT_TRUE(engine().importAtStartup(drop));
  expectLotReadsBack(GlucanLot());
  EXPECT_EQ(stored().size(), 5);
  const QString damaged = QFileInfo(endotoxin[2]).fileName();
  EXPECT_TRUE(ToldContaining(prompter, damaged + "：第10行"));
  EXPECT_TRUE(ToldContaining(prompter, "huge.std：文件过大"));
  EXPECT_TRUE(ToldContaining(prompter, "zero.std：不是普通文件"));
  EXPECT_TRUE(ToldContaining(prompter, "pipe.std：不是普通文件"));
  EXPECT_EQ(prompter.texts().last(), kComplete + " ");

  EXPECT_TRUE(FolderIsEmptyForTest(drop));
  const QString refused = folder.paths().databaseFolder() + "/Clinistd_refused";
  EXPECT_EQ(CurveImport::refusedFolderFor(drop), refused);
  QStringList expected{"huge.std", "pipe.std", "zero.std"};
  for (const QString& file : endotoxin) expected << QFileInfo(file).fileName();
  expected.sort();
  EXPECT_EQ(QDir(refused).entryList(QDir::Files | QDir::System, QDir::Name), expected);
  EXPECT_TRUE(ToldContaining(prompter, "已移到 " + refused));

  QStringList logTexts;
  for (const LogEntry& e : log->entriesNewestFirst()) logTexts << e.text;
  for (const QString& name : expected) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(logTexts.filter("标准曲线文件 " + name + " 未导入").size(), 1);
  }
  EXPECT_EQ(logTexts.filter(damaged + " 未导入（内容错误：第10行").size(), 1);
  EXPECT_EQ(logTexts.filter("另一文件内容错误").size(), 4);  // the damaged file's lot mates
  InstallOperationLog(nullptr);
}

// A refused file whose name is already in the refused folder keeps both: the earlier one is
// not replaced.
TEST_F(CurveFileImportTest, ARefusedFileNeverReplacesAnEarlierRefusedFileOfTheSameName) {
  const QString drop = folder.paths().curveDropFolder();
  const QString refused = CurveImport::refusedFolderFor(drop);
  ASSERT_TRUE(QDir().mkpath(refused));
  ASSERT_TRUE(NarrowText::writeLines(refused + "/a.std", {"earlier"}));
  ASSERT_TRUE(NarrowText::writeLines(drop + "/a.std", {"later"}));

  EXPECT_FALSE(engine().importAtStartup(drop));
  EXPECT_TRUE(FolderIsEmptyForTest(drop));
  EXPECT_EQ(NarrowText::readLines(refused + "/a.std"), QStringList{"earlier"});
  EXPECT_EQ(NarrowText::readLines(refused + "/a_2.std"), QStringList{"later"});
}

TEST_F(CurveFileImportTest, ShareLineThatIsNotAnIntegerCountsOne) {
  QStringList lines = DemoCurveFileLines(GlucanLot(), 0);
  EXPECT_EQ(ClinicalCurveFile::fromLines(lines).share(), 2000);
  lines[3] = "2000.0";
  EXPECT_EQ(ClinicalCurveFile::fromLines(lines).share(), 1);
  EXPECT_EQ(ClinicalCurveFile::fromLines(lines.mid(0, 3)).line(17), "0");
}

}  // namespace
