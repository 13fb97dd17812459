#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "AnalysisFixtures.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/ClinicalAnalysis.h"
#include "clinical/ClinicalAudit.h"
#include "clinical/RecordEdit.h"
#include "clinical/TestTimeFiles.h"
#include "db/AuditQuery.h"
#include "db/CliniExamStdTable.h"
#include "db/DeletedResultsTable.h"
#include "db/ResultsDatabase.h"
#include "log/TextLog.h"

using namespace tubalyx;
using namespace analysis_fixtures;

namespace {

const QString kTestTime = "2017-05-12_10:23:45";
const QString kStoredFile = "\\Clini\\201705\\2017-05-12_102345.dat";

QString Key(qint64 id) { return kStoredFile + " " + kTestTime + " 管5 记录号" + QString::number(id); }

// One data folder with a results database, the run's curves and the analysis of user TEVO
// whose clock stands at 2017-05-13 09:00 local time.
class AuditBench {
 public:
  AuditBench() : results(folder.paths()) {
    ConfigureTextLogs(folder.paths().databaseFolder());
    results.start();
    QList<CliniExamStdRow> curves;
    for (const CliniExamStdRow& row : Kinetic(kEndotoxinItem, 0.04, 0.03, 0.02)) curves << row;
    InsertCliniExamStd(db(), curves);
  }
  Database& db() { return results.db(); }
  QString runFile() const { return TestTimeDataFile(folder.paths(), kTestTime); }

  // A result as the acquisition stores it: its record in the raw-data file, its row without
  // reading strings.
  qint64 storeResult(const QString& name, const Readings& tube) {
    CliniExamListRow row = ResultRow(name, kEndotoxinItem, "血浆", "1");
    EXPECT_TRUE(RawDataFile::appendRecords(runFile(), {RecordOf(row, tube, tube)}));
    row["DataFilePath"] = kStoredFile;
    return InsertCliniExamList(db(), row);
  }
  // A result of an older release: its reading strings in the row, no raw-data file.
  qint64 storeOldResult(const QString& name, const Readings& tube) {
    CliniExamListRow row = ResultRow(name, kEndotoxinItem, "血浆", "1");
    row["数据串1"] = row["数据串2"] = tube.toReadingString();
    return InsertCliniExamList(db(), row);
  }
  CliniExamListRow stored(qint64 id) { return LoadCliniExamList(db(), {{"Clini_ID", QString::number(id)}}).value(0); }

  ClinicalAnalysis& openRun() {
    analysis = std::make_unique<ClinicalAnalysis>(db(), folder.paths(), settings, prompter, "TEVO", clock);
    analysis->activate();
    analysis->chooseTestTime(kTestTime);
    analysis->setCurrent(0);
    return *analysis;
  }
  bool edit(const std::function<void(EditorFields&)>& change) {
    RecordEdit editor(db(), folder.paths(), settings, prompter, *analysis);
    editor.open();
    EditorFields fields = editor.shown();
    change(fields);
    return editor.save(fields);
  }

  // The trail as "action|key|field|old|new|reason", oldest first.
  std::vector<AuditRecord> trail() {
    std::vector<AuditRecord> records = QueryAudit(db(), {});
    std::reverse(records.begin(), records.end());
    return records;
  }
  QStringList trailLines() {
    QStringList lines;
    for (const AuditRecord& r : trail()) {
      const AuditEntry& e = r.entry;
      lines << QStringList{e.action, e.recordKey, e.field, e.oldValue, e.newValue, e.reason}.join('|');
    }
    return lines;
  }

  TempDataFolder folder;
  ResultsDatabase results;
  SiteSettings settings;
  ScriptedPrompter prompter;
  ManualClock clock{QDateTime(QDate(2017, 5, 13), QTime(9, 0))};
  std::unique_ptr<ClinicalAnalysis> analysis;
};

QString Row(const QString& action, const QString& key, const QString& field, const QString& oldValue,
            const QString& newValue, const QString& reason) {
  return QStringList{action, key, field, oldValue, newValue, reason}.join('|');
}

struct PathCase {
  const char* name;
  std::function<QStringList(AuditBench&)> act;  // does the change, returns the rows it must write
};

// Every clinical change path through the real engines: exactly the rows it should, in the
// change's own transaction, by the logged-in user at the engine's clock time.
TEST(ClinicalAudit, EachChangePathWritesItsRows) {
  const QString falling = Falling(450, 5, 300).toReadingString();
  const PathCase cases[] = {
      {"editing",
       [](AuditBench& b) {
         const qint64 id = b.storeResult("甲", Falling(450, 5, 300));
         b.openRun();
         b.prompter.answerReasons({"录入错误"});
         EXPECT_TRUE(b.edit([](EditorFields& f) {
           f.name = "甲乙";
           f.dilution = "2";
         }));
         const QString r = "录入错误";
         return QStringList{Row("修改记录", Key(id), "LisFlag", "", "0", r), Row("修改记录", Key(id), "姓名", "甲", "甲乙", r),
                            Row("修改记录", Key(id), "稀释倍数", "1", "2", r),
                            Row("重新计算", Key(id), "变异系数", "old", "0.000", r),
                            Row("重新计算", Key(id), "实测值", "old", "0.0600 EU/mL", r),
                            Row("重新计算", Key(id), "平均时间", "1", "1200", r)};
       }},
      {"recalculating one result",
       [](AuditBench& b) {
         const qint64 id = b.storeResult("甲", Falling(450, 5, 300));
         b.openRun();
         b.prompter.answerReasons({"更换曲线"});
         b.analysis->recalculateCurrent();
         return QStringList{Row("重新计算", Key(id), "变异系数", "old", "0.000", "更换曲线"),
                            Row("重新计算", Key(id), "实测值", "old", "0.0300 EU/mL", "更换曲线"),
                            Row("重新计算", Key(id), "平均时间", "1", "1200", "更换曲线")};
       }},
      {"recalculating the run",
       [](AuditBench& b) {
         const qint64 first = b.storeResult("甲", Falling(450, 5, 300));
         const qint64 second = b.storeResult("乙", Falling(450, 2.5, 300));
         b.openRun();
         EXPECT_EQ(b.analysis->RecalculateRun(b.settings, "新曲线").rewritten, 2);
         return QStringList{Row("重新计算", Key(first), "变异系数", "old", "0.000", "新曲线"),
                            Row("重新计算", Key(first), "实测值", "old", "0.0300 EU/mL", "新曲线"),
                            Row("重新计算", Key(first), "平均时间", "1", "1200", "新曲线"),
                            Row("重新计算", Key(second), "变异系数", "old", "0.000", "新曲线"),
                            Row("重新计算", Key(second), "实测值", "old", "0.0285 EU/mL", "新曲线"),
                            Row("重新计算", Key(second), "平均时间", "1", "1400", "新曲线")};
       }},
      {"deleting",
       [](AuditBench& b) {
         const qint64 id = b.storeResult("甲", Falling(450, 5, 300));
         const QString values = DeletedValues(b.stored(id));
         b.openRun();
         b.prompter.answerQuestions({true});
         b.prompter.answerReasons({"重复录入"});
         EXPECT_TRUE(b.analysis->deleteCurrent());
         return QStringList{Row("删除结果", Key(id), "", values, "", "重复录入")};
       }},
      {"archiving an older run's reading strings",
       [&falling](AuditBench& b) {
         const qint64 id = b.storeOldResult("甲", Falling(450, 5, 300));
         b.openRun();
         const QString key = kTestTime + " 管5 记录号" + QString::number(id);  // such rows name no file
         const QString why = "反应曲线数据移入原始数据文件 " + kStoredFile;
         return QStringList{Row("归档", key, "数据串1", falling, "", why), Row("归档", key, "数据串2", falling, "", why)};
       }},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    AuditBench bench;
    const QStringList expected = c.act(bench);
    EXPECT_EQ(bench.trailLines(), expected);
    for (const AuditRecord& r : bench.trail()) {
      EXPECT_EQ(r.entry.user, "TEVO");
      EXPECT_EQ(r.entry.at, bench.clock.now().toUTC());
      EXPECT_EQ(r.entry.workstation, AuditActor::ThisWorkstation());
      EXPECT_EQ(r.entry.table, "CliniExamList");
    }
  }
}

struct ReasonCase {
  const char* name;
  QString asked;                                  // what the reason box says is about to happen
  std::function<void(AuditBench&)> act;           // the change, with the reason already answered
};

const ReasonCase kReasonedChanges[] = {
    {"editing", "修改记录 甲 " + Key(1),
     [](AuditBench& b) {
       b.edit([](EditorFields& f) { f.dilution = "2"; });
     }},
    {"recalculating", "重新计算 甲 " + Key(1), [](AuditBench& b) { b.analysis->recalculateCurrent(); }},
    {"deleting", "删除记录 甲 " + Key(1),
     [](AuditBench& b) {
       b.prompter.answerQuestions({true});
       b.analysis->deleteCurrent();
     }},
};

// Cancelling the reason cancels the change: the row, the raw-data file and the trail stay as
// they were.
TEST(ClinicalAudit, CancellingTheReasonChangesNothing) {
  for (const ReasonCase& c : kReasonedChanges) {
    SCOPED_TRACE(c.name);
    AuditBench bench;
    const qint64 id = bench.storeResult("甲", Falling(450, 5, 300));
    const CliniExamListRow before = bench.stored(id);
    bench.openRun();
    const qint64 fileSize = QFileInfo(bench.runFile()).size();
    bench.prompter.answerReasons({QString()});
    c.act(bench);
    EXPECT_EQ(bench.stored(id), before);
    EXPECT_EQ(QFileInfo(bench.runFile()).size(), fileSize);
    EXPECT_TRUE(bench.trail().empty());
    EXPECT_TRUE(DeletedRecordKeys(bench.db(), kStoredFile).isEmpty());
    ASSERT_FALSE(bench.prompter.asked().isEmpty());
    EXPECT_EQ(bench.prompter.asked().last().kind, "reason");
    EXPECT_EQ(bench.prompter.asked().last().text, c.asked);
  }
}

// A change whose audit rows cannot be written is refused whole and told; the row stays as it
// was (a corrected copy the editor appended first is merely unused).
TEST(ClinicalAudit, AChangeWithoutItsAuditRowsIsRefused) {
  for (const ReasonCase& c : kReasonedChanges) {
    SCOPED_TRACE(c.name);
    AuditBench bench;
    const qint64 id = bench.storeResult("甲", Falling(450, 5, 300));
    const CliniExamListRow before = bench.stored(id);
    bench.openRun();
    bench.db().exec("DROP TABLE AuditTrail");
    bench.prompter.answerReasons({"复检"});
    c.act(bench);
    EXPECT_EQ(bench.stored(id), before);
    EXPECT_TRUE(DeletedRecordKeys(bench.db(), kStoredFile).isEmpty());
    EXPECT_EQ(bench.prompter.asked().last().kind, "error") << bench.prompter.texts().join("|").toStdString();
  }
  // The run as a whole, and the reading strings of an older run that would move to its file.
  AuditBench run;
  const qint64 first = run.storeResult("甲", Falling(450, 5, 300));
  const CliniExamListRow before = run.stored(first);
  run.db().exec("DROP TABLE AuditTrail");
  run.openRun();
  EXPECT_NE(run.analysis->RecalculateRun(run.settings, "新曲线").failure, "");
  EXPECT_EQ(run.stored(first), before);

  AuditBench older;
  const qint64 old = older.storeOldResult("乙", Falling(450, 5, 300));
  const CliniExamListRow oldBefore = older.stored(old);
  older.db().exec("DROP TABLE AuditTrail");
  older.openRun();
  EXPECT_EQ(older.stored(old), oldBefore);
}

// Results that would not change ask no reason and write nothing; the history of a result
// stays whole across edits of its name and sequence number.
TEST(ClinicalAudit, UnchangedResultsAskNothingAndHistoryFollowsEdits) {
  AuditBench bench;
  bench.storeResult("甲", Falling(450, 5, 300));
  bench.openRun();
  bench.prompter.answerReasons({"复检", "录入错误"});
  bench.analysis->recalculateCurrent();
  const qint64 rows = qint64(bench.trail().size());
  bench.prompter.clear();
  bench.analysis->recalculateCurrent();
  EXPECT_TRUE(bench.prompter.asked().isEmpty());
  EXPECT_EQ(qint64(bench.trail().size()), rows);

  ASSERT_TRUE(bench.edit([](EditorFields& f) {
    f.name = "甲乙";
    f.sequence = "008";
  }));
  const std::vector<AuditRecord> history = bench.analysis->history(0);
  ASSERT_EQ(history.size(), bench.trail().size());
  EXPECT_EQ(history.front().entry.action, "重新计算");
  EXPECT_EQ(history.back().entry.field, "数据串3");
  EXPECT_TRUE(bench.analysis->history(5).empty());
}

}  // namespace
