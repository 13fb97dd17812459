#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

#include "AnalysisFixtures.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/SiteSettings.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "clinical/AnalysisCurves.h"
#include "clinical/ClinicalAnalysis.h"
#include "clinical/RecordEdit.h"
#include "clinical/TestTimeFiles.h"
#include "clinical/SiteSettingsFile.h"
#include "clinical/UnstoredRecords.h"
#include "base/Clock.h"
#include "clinical/Recalculation.h"
#include "db/CliniExamStdTable.h"
#include "db/DeletedResultsTable.h"
#include "db/MissingReadings.h"
#include "db/ResultsDatabase.h"
#include "kinetics/Dilution.h"
#include "log/TextLog.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;
using namespace analysis_fixtures;

namespace {

const QString kTestTime = "2017-05-12_10:23:45";

class ClinicalAnalysisTest : public ::testing::Test {
 protected:
  ClinicalAnalysisTest() : results(folder.paths()) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    results.start();
    QList<CliniExamStdRow> curves;
    for (const CliniExamStdRow& row : Kinetic(kEndotoxinItem, 0.04, 0.03, 0.02)) curves << row;
    InsertCliniExamStd(db(), curves);
  }
  Database& db() { return results.db(); }
  QString runFile() const { return TestTimeDataFile(folder.paths(), kTestTime); }

  // A result of the run stored as the acquisition stores it: its record in the raw-data file,
  // its row without reading strings.
  qint64 storeResult(const QString& name, const Readings& tube) {
    CliniExamListRow row = ResultRow(name, kEndotoxinItem, "血浆", "1");
    EXPECT_TRUE(RawDataFile::appendRecords(runFile(), {RecordOf(row, tube, tube)}));
    row["DataFilePath"] = folder.paths().toStoredPath(runFile());
    return InsertCliniExamList(db(), row);
  }
  // A result of an older release: its reading strings in the row, no raw-data file.
  qint64 storeOldResult(const QString& name, const Readings& tube) {
    CliniExamListRow row = ResultRow(name, kEndotoxinItem, "血浆", "1");
    row["数据串1"] = row["数据串2"] = tube.toReadingString();
    return InsertCliniExamList(db(), row);
  }
  CliniExamListRow stored(qint64 id) { return LoadCliniExamList(db(), {{"Clini_ID", QString::number(id)}}).value(0); }

  std::unique_ptr<ClinicalAnalysis> openAnalysis() {
    auto analysis = std::make_unique<ClinicalAnalysis>(db(), folder.paths(), settings, prompter, "TEVO");
    analysis->activate();
    return analysis;
  }

  TempDataFolder folder;
  ResultsDatabase results;
  SiteSettings settings;
  ScriptedPrompter prompter;
};

TEST(TestTimeFiles, PathFromTheTestTime) {
  const DataPaths paths("/d");
  EXPECT_EQ(TestTimeDataFile(paths, "2017-05-12_10:23:45"), "/d/DataBaseFiles/Clini/201705/2017-05-12_102345.dat");
  EXPECT_EQ(TestTimeDataFile(paths, "2017-05-12_"), "/d/DataBaseFiles/Clini/error/2017-05-12_.dat");  // 11 characters
  EXPECT_EQ(TestTimeDataFile(paths, "_10:23:45"), "/d/DataBaseFiles/Clini/error/_102345.dat");
  EXPECT_EQ(TestTimeDataFile(paths, "../../../etc/x:y"), "/d/DataBaseFiles/Clini/.._._./.._.._.._etc_xy.dat");
  EXPECT_TRUE(IsSpecificTestTime(kTestTime));
  EXPECT_FALSE(IsSpecificTestTime("不限"));
  EXPECT_FALSE(IsSpecificTestTime(""));
  // A stored path outside the data folder is never followed.
  EXPECT_EQ(RunFolder(paths, kTestTime, "\\..\\..\\etc\\x.dat"), "/d/DataBaseFiles/Clini/201705");
}

TEST_F(ClinicalAnalysisTest, ChoosingARunLoadsItsRecordsAndWritesThePlainCopy) {
  storeResult("甲", Falling(450, 5, 300));
  storeResult("乙", Falling(450, 5, 300));
  InsertCliniExamList(db(), ResultRow("丙", kEndotoxinItem, "血浆", "1", "2017-05-13_08:00:00"));
  auto analysis = openAnalysis();
  EXPECT_EQ(analysis->testTimes(), QStringList({"不限", "2017-05-13_08:00:00", kTestTime}));
  EXPECT_EQ(analysis->count(), 3);
  EXPECT_EQ(analysis->row(0)["姓名"], "丙");  // all results: newest first

  analysis->chooseTestTime(kTestTime);
  ASSERT_EQ(analysis->count(), 2);
  EXPECT_EQ(analysis->row(0)["姓名"], "甲");  // one run: oldest first
  EXPECT_EQ(analysis->runTable().count(), 2);
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_TRUE(analysis->particulars(1).startsWith("【姓名】乙；【科别】内科；【住院号】；【床号】3；【试管编号】5；"));
  EXPECT_TRUE(analysis->particulars(1).endsWith("【检验员】TEVO；【Lis状态】；【仪器序列号】32-0017"));

  const QStringList plain = NarrowText::readLines(folder.paths().inDatabaseFolder("123.txt"));
  ASSERT_EQ(plain.size(), 769 * 24);
  EXPECT_EQ(plain[24], "乙");
  EXPECT_EQ(plain[24 + 23], "007");
  EXPECT_EQ(plain[48], "");
}

// Rows of an older release move their reading strings into a new raw-data file; read back,
// every record field equals the row's, and the rows keep their sequence numbers.
TEST_F(ClinicalAnalysisTest, ArchivingRoundTrip) {
  const qint64 first = storeOldResult("甲", Falling(450, 5, 300));
  storeOldResult("乙", Falling(450, 2.5, 300));
  const QList<CliniExamListRow> before = LoadCliniExamList(db());
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  EXPECT_EQ(prompter.texts(), QStringList({"创建文件夹！", "保存反应曲线数据！"}));
  ASSERT_TRUE(QFileInfo::exists(runFile()));
  const RunTable& table = analysis->runTable();
  ASSERT_EQ(table.count(), 2);
  for (int r = 1; r <= 2; ++r)
    for (int f = 1; f <= 24; ++f) EXPECT_EQ(table.field(r, f), before[r - 1].value(RecordColumns()[f - 1]).trimmed()) << r << "," << f;
  for (const CliniExamListRow& row : LoadCliniExamList(db())) {
    EXPECT_EQ(row["数据串1"] + row["数据串2"], "");
    EXPECT_EQ(row["数据串3"], "007");
  }
  // The archived rows still find their records.
  analysis->setCurrent(0);
  EXPECT_EQ(analysis->RecalculateRecord(settings, "复检"), "");
  EXPECT_EQ(stored(first)["实测值"], "0.0300 EU/mL");
  // A second choice finds the file and writes nothing more.
  prompter.clear();
  const qint64 size = QFileInfo(runFile()).size();
  analysis->chooseTestTime(kTestTime);
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_EQ(QFileInfo(runFile()).size(), size);
}

TEST_F(ClinicalAnalysisTest, ArchivingThatCannotWriteTheFileKeepsTheReadingStrings) {
  storeOldResult("甲", Falling(450, 5, 300));
  QDir().mkpath(runFile());  // a folder where the file should go: it cannot be opened
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_EQ(prompter.asked()[1].kind, "error");
  EXPECT_NE(LoadCliniExamList(db()).value(0)["数据串1"], "");
}

TEST_F(ClinicalAnalysisTest, ArchivingWhoseDatabaseWriteFailsKeepsBothCopies) {
  storeOldResult("甲", Falling(450, 5, 300));
  db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON CliniExamList BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  EXPECT_NE(LoadCliniExamList(db()).value(0)["数据串1"], "");
  EXPECT_EQ(analysis->runTable().count(), 1);
  EXPECT_EQ(analysis->runTable().field(1, RecordField::Readings1), Falling(450, 5, 300).toReadingString().trimmed());
}

TEST_F(ClinicalAnalysisTest, RowWithoutItsRecordStaysAsItWas) {
  storeResult("甲", Falling(450, 5, 300));
  const qint64 lost = InsertCliniExamList(db(), ResultRow("乙", kEndotoxinItem, "血浆", "1"));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  analysis->setCurrent(1);
  EXPECT_EQ(analysis->recalculateCurrent(), "无匹配数据！");
  EXPECT_EQ(stored(lost)["实测值"], "old");
  EXPECT_EQ(stored(lost)["平均时间"], "1");
}

// The whole run from one load of its file in one transaction; rows that cannot be recalculated
// stay as they were, and a write that fails half-way leaves every row as it was.
TEST_F(ClinicalAnalysisTest, RecalculatingTheRunRewritesAllRowsOrNone) {
  const qint64 first = storeResult("甲", Falling(450, 5, 300));
  const qint64 second = storeResult("乙", Falling(450, 2.5, 300));
  CliniExamListRow undiluted = ResultRow("丙", kEndotoxinItem, "血浆", "0");
  ASSERT_TRUE(RawDataFile::appendRecords(runFile(), {RecordOf(undiluted, Falling(450, 5, 300), Falling(450, 5, 300))}));
  const qint64 stopped = InsertCliniExamList(db(), undiluted);
  const qint64 lost = InsertCliniExamList(db(), ResultRow("丁", kEndotoxinItem, "血浆", "1"));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);

  db().exec("CREATE TRIGGER refuse BEFORE UPDATE ON CliniExamList WHEN OLD.\"姓名\" = '乙' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ClinicalAnalysis::RunRecalculation outcome = analysis->RecalculateRun(settings, "新曲线");
  EXPECT_NE(outcome.failure, "");
  EXPECT_EQ(outcome.rewritten, 0);
  EXPECT_EQ(stored(first)["实测值"], "old");

  db().exec("DROP TRIGGER refuse");
  outcome = analysis->RecalculateRun(settings, "新曲线");
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.rewritten, 2);
  EXPECT_EQ(outcome.unmatched, 1);
  EXPECT_EQ(outcome.stopped, QStringList{DilutionMessage("0")});
  EXPECT_EQ(stored(first)["实测值"], "0.0300 EU/mL");
  EXPECT_EQ(stored(second)["平均时间"], "1400");
  EXPECT_EQ(analysis->row(1)["平均时间"], "1400");
  for (qint64 id : {stopped, lost}) EXPECT_EQ(stored(id)["实测值"], "old");
  EXPECT_TRUE(prompter.asked().isEmpty()) << prompter.texts().join("|").toStdString();
}

// Another workstation holds the database locked: deleting and recalculating say why they
// failed, the row stays as it was, and nothing escapes to end the program.
TEST_F(ClinicalAnalysisTest, DatabaseFailuresAreToldAndLeaveTheRowAsItWas) {
  const qint64 id = storeResult("甲", Falling(450, 5, 300));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  {
    Database holder(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
    holder.exec("BEGIN EXCLUSIVE");
    prompter.answerQuestions({true});
    prompter.answerReasons({"重复录入", "复检"});
    bool deleted = true;
    EXPECT_NO_THROW(deleted = analysis->deleteCurrent());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(analysis->count(), 1);
    EXPECT_NO_THROW(analysis->recalculateCurrent());
    holder.exec("ROLLBACK");
  }
  const QStringList told = prompter.texts();
  ASSERT_EQ(told.size(), 4) << told.join("|").toStdString();
  EXPECT_EQ(prompter.asked()[1].kind, "reason");
  EXPECT_TRUE(told[2].startsWith("记录未能删除，数据库出错（") && told[2].endsWith("），记录保持不变。"));
  EXPECT_TRUE(told[3].startsWith("重新计算的结果未能保存，数据库出错（"));
  EXPECT_EQ(stored(id)["实测值"], "old");
  analysis->recalculateCurrent();  // the lock gone, the same row recalculates
  EXPECT_EQ(stored(id)["实测值"], "0.0300 EU/mL");
}

// Recalculation rewrites the three results only: a row's missing-readings note stays, and a
// sample that must be measured again is never given a result from its incomplete readings.
TEST_F(ClinicalAnalysisTest, RecalculationKeepsTheMissingReadingsNote) {
  const qint64 lost = storeResult("甲", Falling(450, 5, 300));
  const qint64 retest = storeResult("乙", Falling(450, 5, 300));
  UpdateCliniExamList(db(), lost, {{kReadingsMissingColumn, kReadingsLostNote}});
  UpdateCliniExamList(db(), retest, {{kReadingsMissingColumn, kRetestNote}, {"实测值", ""}});
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  EXPECT_TRUE(analysis->particulars(1).endsWith("；【读数缺失】读数缺失，需复检"));
  prompter.answerReasons({"复检"});
  analysis->recalculateCurrent();
  EXPECT_EQ(stored(lost)["实测值"], "0.0300 EU/mL");
  EXPECT_EQ(stored(lost)[kReadingsMissingColumn], kReadingsLostNote);
  prompter.clear();
  analysis->setCurrent(1);
  analysis->recalculateCurrent();
  EXPECT_EQ(prompter.texts(), QStringList{kRetestNotRecalculated});
  EXPECT_EQ(stored(retest)["实测值"], "");
  const ClinicalAnalysis::RunRecalculation run = analysis->RecalculateRun(settings, "新曲线");
  EXPECT_EQ(run.rewritten, 1);
  EXPECT_EQ(run.stopped, QStringList{kRetestNotRecalculated});
  EXPECT_EQ(stored(retest)["实测值"], "");
  EXPECT_EQ(stored(retest)[kReadingsMissingColumn], kRetestNote);
}

TEST_F(ClinicalAnalysisTest, MenuEntriesNeedARun) {
  storeResult("甲", Falling(450, 5, 300));
  auto analysis = openAnalysis();
  EXPECT_FALSE(analysis->mayEdit());
  analysis->recalculateCurrent();
  EXPECT_FALSE(analysis->showCurvePage({}));
  EXPECT_EQ(prompter.texts(), QStringList({"请在“检测时间”中选择某次试验的数据进行编辑！",
                                           "请在“检测时间”中选择某次试验的数据进行重新计算！", "请选择需要分析的数据！"}));
}

TEST_F(ClinicalAnalysisTest, DeletingARowLeavesItsRecord) {
  storeResult("甲", Falling(450, 5, 300));
  storeResult("乙", Falling(450, 5, 300));
  const QByteArray file = [&] { QFile f(runFile()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  analysis->setCurrent(1);
  prompter.answerQuestions({false, true});
  prompter.answerReasons({"重复录入"});
  EXPECT_FALSE(analysis->deleteCurrent());
  EXPECT_TRUE(analysis->deleteCurrent());
  EXPECT_EQ(analysis->count(), 1);
  EXPECT_EQ(LoadCliniExamList(db()).size(), 1);
  QFile f(runFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), file);
}

// Editing the dilution appends a corrected copy (the file only grows) and recalculates the row
// from the unchanged readings; a second edit appends a second copy, and the later one counts.
TEST_F(ClinicalAnalysisTest, EditAppendsARecordAndRecalculates) {
  const qint64 id = storeResult("甲", Falling(450, 5, 300));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  analysis->setCurrent(0);
  const qint64 size = QFileInfo(runFile()).size();
  QByteArray before;
  {
    QFile f(runFile());
    f.open(QIODevice::ReadOnly);
    before = f.readAll();
  }

  prompter.answerReasons({"录入错误", "录入错误"});
  RecordEdit edit(db(), folder.paths(), settings, prompter, *analysis);
  edit.open();
  EXPECT_TRUE(edit.saveEnabled());
  EXPECT_EQ(edit.lotsFor(kEndotoxinItem), QStringList{"LOT"});
  EditorFields fields = edit.shown();
  fields.dilution = "2";
  fields.name = "甲乙";
  ASSERT_TRUE(edit.save(fields));
  EXPECT_EQ(stored(id)["稀释倍数"], "2");
  EXPECT_EQ(stored(id)["姓名"], "甲乙");
  EXPECT_EQ(stored(id)["实测值"], "0.0600 EU/mL");
  EXPECT_EQ(stored(id)["平均时间"], "1200");
  QFile f(runFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray after = f.readAll();
  EXPECT_TRUE(after.startsWith(before));
  EXPECT_EQ(RawDataFile::readLines(runFile()).size(), 48);
  const QStringList copy = RawDataFile::readLines(runFile()).mid(24);
  EXPECT_EQ(copy[0], "甲乙");
  EXPECT_EQ(copy[18] + copy[19] + copy[20], "");
  EXPECT_EQ(copy[21], Falling(450, 5, 300).toReadingString().trimmed());

  RecordEdit again(db(), folder.paths(), settings, prompter, *analysis);
  again.open();
  fields = again.shown();
  fields.dilution = "3";
  ASSERT_TRUE(again.save(fields));
  EXPECT_EQ(stored(id)["实测值"], "0.0900 EU/mL");
  EXPECT_GT(QFileInfo(runFile()).size(), size);
  EXPECT_EQ(RawDataFile::readLines(runFile()).size(), 72);
  QStringList kinds;
  for (const auto& asked : prompter.asked()) kinds << asked.kind;
  EXPECT_EQ(kinds, QStringList({"reason", "reason"})) << prompter.texts().join("|").toStdString();
}

TEST_F(ClinicalAnalysisTest, EditorRefusals) {
  storeResult("甲", Falling(450, 5, 300));
  const qint64 lost = InsertCliniExamList(db(), ResultRow("乙", kEndotoxinItem, "血浆", "1"));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  analysis->setCurrent(0);
  RecordEdit edit(db(), folder.paths(), settings, prompter, *analysis);
  edit.open();
  EditorFields fields = edit.shown();
  const qint64 unchanged = QFileInfo(runFile()).size();
  fields.sampleKind = "血清";
  EXPECT_FALSE(edit.save(fields));
  EXPECT_EQ(prompter.texts(), QStringList{"脂多糖项目不检测血清！"});
  // A dilution the recalculation would refuse is not stored beside the old result.
  prompter.clear();
  fields = edit.shown();
  fields.dilution = "0";
  EXPECT_FALSE(edit.save(fields));
  EXPECT_EQ(prompter.texts(), QStringList{DilutionMessage("0")});
  EXPECT_EQ(QFileInfo(runFile()).size(), unchanged);
  EXPECT_EQ(LoadCliniExamList(db()).value(0)["稀释倍数"], "1");

  prompter.clear();
  analysis->setCurrent(1);
  RecordEdit unmatched(db(), folder.paths(), settings, prompter, *analysis);
  unmatched.open();
  EXPECT_FALSE(unmatched.saveEnabled());
  unmatched.selectionChanged();  // changing the lot enables the button again ...
  const qint64 size = QFileInfo(runFile()).size();
  EXPECT_FALSE(unmatched.save(unmatched.shown()));  // ... but the row is not saved without its record
  EXPECT_EQ(prompter.texts(), QStringList({"无匹配数据！", "无匹配数据！"}));
  EXPECT_EQ(QFileInfo(runFile()).size(), size);
  EXPECT_EQ(stored(lost)["实测值"], "old");
}

// A factor outside 0.2–2 in the site settings (the glucan factor -1, or 1.05 mistyped as 9.05)
// computes nothing: recalculation and the editor refuse, naming file, line and value, and the
// row and the raw-data file stay as they were. The corrected factor applies at once.
TEST_F(ClinicalAnalysisTest, RefusedFactorsComputeNoResult) {
  const qint64 id = storeResult("甲", Falling(450, 5, 300));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  const QString file = QDir::toNativeSeparators(folder.paths().settingsFile());
  const qint64 size = QFileInfo(runFile()).size();
  for (const QStringList& lines : {QStringList{"医院", "-1", "1.05"}, QStringList{"医院", "1", "9.05"}}) {
    SCOPED_TRACE(lines.join("|").toStdString());
    SiteSettings onDisk;
    std::copy(lines.begin(), lines.end(), onDisk.lines.begin());
    ASSERT_TRUE(WriteSiteSettings(onDisk, folder.paths().settingsFile()));
    const QString where = lines[1] == "-1" ? file + " 第2行：-1" : file + " 第3行：9.05";
    prompter.clear();
    analysis->recalculateCurrent();
    ASSERT_EQ(prompter.asked().size(), 1);
    EXPECT_EQ(prompter.asked()[0].kind, "error");
    EXPECT_TRUE(prompter.asked()[0].text.contains(where)) << prompter.asked()[0].text.toStdString();
    EXPECT_EQ(stored(id)["实测值"], "old");
    EXPECT_NE(analysis->RecalculateRun(settings, "新曲线").failure, "");
    EXPECT_EQ(stored(id)["实测值"], "old");

    prompter.clear();
    RecordEdit edit(db(), folder.paths(), settings, prompter, *analysis);
    edit.open();
    EditorFields fields = edit.shown();
    fields.dilution = "2";
    EXPECT_FALSE(edit.save(fields));
    EXPECT_TRUE(prompter.texts().value(0).contains(where));
    EXPECT_EQ(stored(id)["稀释倍数"], "1");
    EXPECT_EQ(QFileInfo(runFile()).size(), size);
  }
  const QString errors = NarrowText::readLines(folder.paths().errorLog()).join("\n");
  EXPECT_TRUE(errors.contains("第2行：-1") && errors.contains("第3行：9.05")) << errors.toStdString();

  SiteSettings corrected;
  corrected.lines = {"医院", "1", "1.05"};
  ASSERT_TRUE(WriteSiteSettings(corrected, folder.paths().settingsFile()));
  prompter.answerReasons({"校准系数已改正"});
  analysis->recalculateCurrent();
  EXPECT_EQ(stored(id)["实测值"], "0.0315 EU/mL");
}

// 删除本行, quit, start again: the deleted result's record is still in the raw-data file, but the
// start-up check knows it was deleted and does not offer it. A row lost without a deletion
// (a crash between file and database) still is.
TEST_F(ClinicalAnalysisTest, ADeletedResultIsNeverOfferedAgain) {
  const qint64 kept = storeResult("甲", Falling(450, 5, 300));
  storeResult("乙", Falling(450, 2.5, 300));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  analysis->setCurrent(1);
  prompter.answerQuestions({true});
  prompter.answerReasons({"重复录入"});
  ASSERT_TRUE(analysis->deleteCurrent());
  analysis.reset();
  prompter.clear();

  ResultsDatabase restarted(folder.paths());
  restarted.start();
  OfferUnstoredRecords(restarted.db(), folder.paths(), prompter, SystemClock::instance());
  EXPECT_TRUE(prompter.asked().isEmpty()) << prompter.texts().join("|").toStdString();
  EXPECT_EQ(LoadCliniExamList(restarted.db()).size(), 1);
  EXPECT_EQ(restarted.db().scalar("SELECT DeletedBy FROM DeletedResults").toString(), "TEVO");

  ASSERT_TRUE(DeleteCliniExamList(restarted.db(), kept));
  const QList<UnstoredRecord> found =
      FindUnstoredRecords(restarted.db(), folder.paths(), QDateTime::currentDateTime().addDays(-1));
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].lines[0], "甲");
}

// Editing 序号 (or any particular) appends a corrected copy; the older copies of that sample
// are accounted for by the row of the newest one and never offered as a second sample, and
// after the edited row is deleted neither copy comes back.
TEST_F(ClinicalAnalysisTest, AnEditedResultsOlderCopiesAreNotOffered) {
  const qint64 id = storeResult("甲", Falling(450, 5, 300));
  auto analysis = openAnalysis();
  analysis->chooseTestTime(kTestTime);
  analysis->setCurrent(0);
  prompter.answerReasons({"录入错误", "录入错误", "重复录入"});
  for (const auto& [sequence, name] : {std::pair<QString, QString>{"008", "甲"}, {"008", "甲乙"}}) {
    RecordEdit edit(db(), folder.paths(), settings, prompter, *analysis);
    edit.open();
    EditorFields fields = edit.shown();
    fields.sequence = sequence;
    fields.name = name;
    ASSERT_TRUE(edit.save(fields));
  }
  ASSERT_EQ(stored(id)["数据串3"], "008");
  ASSERT_EQ(RawDataFile::readLines(runFile()).size(), 72);
  const QDateTime lately = QDateTime::currentDateTime().addDays(-1);
  EXPECT_TRUE(FindUnstoredRecords(db(), folder.paths(), lately).isEmpty());

  prompter.answerQuestions({true});
  ASSERT_TRUE(analysis->deleteCurrent());
  EXPECT_TRUE(FindUnstoredRecords(db(), folder.paths(), lately).isEmpty());
}

// Two workstations edit the same result: each appends its copy; the row ends as the later
// save wrote it, tied to its own copy and recalculated from it.
TEST_F(ClinicalAnalysisTest, TwoInstancesEditTheSameRow) {
  const qint64 id = storeResult("甲", Falling(450, 5, 300));
  ResultsDatabase second(folder.paths());
  second.start();
  ScriptedPrompter otherPrompter;
  ClinicalAnalysis other(second.db(), folder.paths(), settings, otherPrompter, "TEVO");
  auto analysis = openAnalysis();
  for (ClinicalAnalysis* a : {analysis.get(), &other}) {
    a->chooseTestTime(kTestTime);
    a->setCurrent(0);
  }
  RecordEdit mine(db(), folder.paths(), settings, prompter, *analysis);
  RecordEdit theirs(second.db(), folder.paths(), settings, otherPrompter, other);
  mine.open();
  theirs.open();
  EditorFields a = mine.shown(), b = theirs.shown();
  a.dilution = "2";
  b.dilution = "4";
  prompter.answerReasons({"录入错误"});
  otherPrompter.answerReasons({"稀释倍数有误"});
  ASSERT_TRUE(mine.save(a));
  ASSERT_TRUE(theirs.save(b));
  EXPECT_EQ(stored(id)["稀释倍数"], "4");
  EXPECT_EQ(stored(id)["实测值"], "0.1200 EU/mL");
  EXPECT_EQ(RawDataFile::readLines(runFile()).size(), 72);
}

TEST(CurveStore, ParsingNeverStoresTheLastToken) {
  CurveStore store;
  EXPECT_EQ(store.parseInto(1, "1500 1498 1497"), 2);
  EXPECT_EQ(store.reading(1, 2), 1498);
  EXPECT_EQ(store.reading(1, 3), 0);
  EXPECT_EQ(store.parseInto(2, "1500 x 1497 1496 "), 3);
  EXPECT_EQ(store.reading(2, 2), 0);
  // A rest of 5 characters or fewer ends the parse.
  EXPECT_EQ(store.parseInto(3, "1500 1 2 3"), 1);
  // No more than 1440 readings, and no slot beyond 768.
  QString many;
  for (int i = 0; i < 2000; ++i) many += "1000 ";
  EXPECT_EQ(store.parseInto(4, many), 1440);
  EXPECT_EQ(store.parseInto(769, many), 0);
}

TEST(CurveStore, DrawsOnlyCurvesOfSixteenPositiveReadings) {
  CurveStore store;
  QString fifteen, sixteen;
  for (int i = 0; i < 16; ++i) fifteen += "1000 ";  // the last token is not stored: 15 readings
  for (int i = 0; i < 17; ++i) sixteen += "1000 ";
  store.parseInto(1, fifteen);
  store.parseInto(4, sixteen);
  RecordingCanvas canvas;
  DrawAnalysisCurves(canvas, store, CurveRanges{0, 60, 40, 110}, false);
  int curveLines = 0;
  bool inCurves = false;
  for (const QString& call : canvas.calls()) {
    if (call.startsWith("pen ")) inCurves = call.startsWith("pen " + SlotCurveColour(4).name());
    if (inCurves && call.startsWith("line")) ++curveLines;
  }
  // Slot 4 (the second result's first curve): 16 points at 100 %, the first one a dot.
  EXPECT_EQ(curveLines, 16);
  // A 100 % reading lies at y = 500 - (100 - 40)·490/70 = 80.
  EXPECT_TRUE(canvas.calls().contains("line 32,80 34,80")) << canvas.calls().join("\n").toStdString();
  // The transmittance labels go on last, each on a patch of background: no line runs over them.
  const QStringList calls = canvas.calls();
  const int top = calls.indexOf("text 0,3 110.0");
  ASSERT_GT(top, 0);
  EXPECT_EQ(calls[top - 1], "fill 0,3 36x14 #ece9d8");
  for (int i = top + 1; i < calls.size(); ++i) EXPECT_FALSE(calls[i].startsWith("line")) << calls[i].toStdString();
}

}  // namespace

TEST_F(ClinicalAnalysisTest, DamagedTablesAreToldWhenTheWindowsOpenNeverThrown) {
  db().exec("DROP TABLE CliniExamStd");
  db().exec("DROP TABLE CliniExamList");
  std::unique_ptr<ClinicalAnalysis> analysis;
  ASSERT_NO_THROW(analysis = std::make_unique<ClinicalAnalysis>(db(), folder.paths(), settings, prompter, "TEVO"));
  ASSERT_NO_THROW(RecordEdit(db(), folder.paths(), settings, prompter, *analysis));
  QStringList told;
  for (const auto& asked : prompter.asked()) told << asked.kind + ":" + asked.text.section(QChar(0xFF1A), 0, 0);
  EXPECT_EQ(told, QStringList({"error:标准曲线读取失败", "error:检测数据读取失败", "error:标准曲线读取失败"}));
}
