/*
 * Tests that each change to a product run made through the change functions (storing judged
 * results, toggling a tube's exclusion, deleting a run) writes exactly the expected audit rows,
 * asks for its reason or confirmation, and leaves everything as it was when cancelled or when the
 * audit rows cannot be written. The fixture writes a run into a fresh results database, loads it
 * into a ProductAnalysis as the program does, and hands every change the same context of database,
 * prompter, reasons, manual clock and user name. Each test scripts the prompter's answers before
 * the call that will ask for them. trail() renders the whole audit table for comparison.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AnalysisFixture.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/ChangeReasons.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "db/AuditQuery.h"
#include "db/ProductRunList.h"
#include "db/ResultsDatabase.h"
#include "db/TestDataListTable.h"
#include "product/ProductAnalysis.h"
#include "product/ProductChanges.h"
#include "product/ProductRunLoad.h"
#include "product/SampleList.h"
#include "product/VerdictStorage.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

// The run key is the data file path, a space and the assay date-time; every audit key of this run
// is this key alone or followed by a space and more, and trail() shortens it to "<run>".
const QString kRunFile = "\\Instr\\201705\\2017-05-03_094107.dat";
const QString kRunKey = kRunFile + " 2017-05-03_09:41:07";

// One criterion item that shares the overall verdict; the stored rows show the overall as verdict,
// reason and criteria name, and the item as verdict, value and limit.
RunVerdicts Judged(Verdict overall) {
  RunVerdicts v;
  v.criteriaName = "药典协调标准";
  v.overall = overall;
  v.overallReason = overall == Verdict::Pass ? "各项均符合" : "1 项不符合";
  v.items.push_back({"标准曲线", "r = -0.9990", "|r| ≥ 0.980", overall, ""});
  return v;
}

// The fixture run opened for analysis, as the analysis window holds it, on a real results
// database; the trail read back one row a line: action|table|record (run key shortened to
// "<run>")|field|old|new|reason|user.
class ProductChangesTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so folder exists before database, reasons and
  // analysis are built from its paths, and prompter before analysis takes it.
  ProductChangesTest()
      : database(folder.paths()),
        reasons(folder.paths().changeReasonsFile()),
        clock(QDateTime(QDate(2026, 12, 13), QTime(2, 30), Qt::UTC)),
        analysis(folder.paths(), prompter) {
    // Folders must exist before the database starts, and the run must be written before it can be
    // loaded.
    folder.paths().createFolders();
    database.start();
    run = fixture::WriteRun(db(), folder.paths());
    const auto loaded = LoadProductRun(db(), folder.paths(), run, prompter);
    EXPECT_TRUE(loaded);
    if (loaded) analysis.open(loaded->records, RunIdentityOf(loaded->row));
    // Prompts asked while loading are dropped so tests inspect only their own.
    prompter.clear();
  }
  Database& db() { return database.db(); }
  // The last field is the user written into the last column of every audit row.
  ProductChangeContext context() { return {db(), prompter, reasons, clock, "TEVO"}; }
  // The request is built from the grid as it stands at the call, so tubes excluded earlier are
  // stored as excluded and get their own audit rows.
  StoreOutcome store(Verdict overall) {
    const QString date = analysis.identity().assayDate;
    return StoreJudgedRun(context(), {analysis.identity(), ReportRows(SampleRows(analysis.grid()), date),
                                      Judged(overall), {}, ExcludedTubes(analysis.grid())});
  }
  QStringList trail() {
    AuditFilter all;
    QStringList lines;
    // Prepending reverses the query's order, so the lines read in the order the rows were written,
    // as each step's expected rows do.
    for (const AuditRecord& r : QueryAudit(db(), all)) {
      const AuditEntry& e = r.entry;
      lines.prepend(QStringList{e.action, e.table, QString(e.recordKey).replace(kRunKey, "<run>"), e.field,
                                e.oldValue, e.newValue, e.reason, e.user}
                        .join("|"));
    }
    return lines;
  }
  // Rows are 0-based: row 2 is the tube the trail calls 管3.
  QString name(int row) const { return analysis.grid()[size_t(row)][G::Name]; }

  TempDataFolder folder;
  ResultsDatabase database;
  ScriptedPrompter prompter;
  ChangeReasons reasons;
  ManualClock clock;
  ProductAnalysis analysis;
  TestHeadRow run;
};

TEST_F(ProductChangesTest, EachChangeOfARunWritesTheRowsItShould) {
  ASSERT_EQ(analysis.identity(), (ProductRunIdentity{kRunFile, "2017-05-03_09:41:07"}));
  const QString sampleA = "SampleName=样品A; SampleLotNo=L1; Dilu_Conc=10×; D_Type=细菌内毒素; OriginConc=2.439";
  const QString reason = "阴性对照复测合格，经主管批准入库";
  struct Step {
    const char* what;
    std::function<void()> act;
    QStringList rows;  // the rows the step adds, in order
  };
  // Each step's expected rows are compared with only what the trail gained during that step.
  const Step steps[] = {
      {"excluding a tube before the results are stored only decides what is stored",
       [&] { EXPECT_EQ(ToggleTube(context(), analysis, 8), ChangeOutcome::Done); },
       {}},
      // Sample A without tube 9: its result from tube 10 alone (1210 s).
      {"storing a run judged 不符合: its samples, verdicts and excluded tubes, each with the store reason",
       [&] {
         // Storing asks for a free-text reason, which every row of the store carries.
         prompter.answerTexts({reason});
         EXPECT_EQ(store(Verdict::Fail), StoreOutcome::Stored);
       },
       {"存储产品结果|InstruReportData|<run> 样品A L1 10×|||" + sampleA + "; Recovery_%=69.75|" + reason + "|TEVO",
        "存储产品结果|InstruReportData|<run> 样品B L2 4×|||SampleName=样品B; SampleLotNo=L2; Dilu_Conc=4×; "
        "D_Type=细菌内毒素; OriginConc=<0.125|" + reason + "|TEVO",
        "存储产品结果|InstruReportData|<run> 样品C L3 2mg/mL|||SampleName=样品C; SampleLotNo=L3; Dilu_Conc=2mg/mL; "
        "D_Type=细菌内毒素; OriginConc=>1.000|" + reason + "|TEVO",
        "存储产品结果|InstruReportData|<run> 样品E L5 1×|||SampleName=样品E; SampleLotNo=L5; Dilu_Conc=1×; "
        "D_Type=细菌内毒素; OriginConc=<0.031|" + reason + "|TEVO",
        "存储产品结果|InstruReportData|<run> 样品F L6 abc|||SampleName=样品F; SampleLotNo=L6; Dilu_Conc=abc; "
        "D_Type=细菌内毒素; OriginConc=0.250|" + reason + "|TEVO",
        "存储判定|RunVerdicts|<run>|总体结论||不符合；1 项不符合；药典协调标准|" + reason + "|TEVO",
        "存储判定|RunVerdicts|<run>|标准曲线||不符合；r = -0.9990；|r| ≥ 0.980|" + reason + "|TEVO",
        "排除管|TestDataList|<run> 管9 样品A|试管名称||样品A--无效|" + reason + "|TEVO",
        "排除管|TestDataList|<run> 管20 内毒素标准|试管名称||内毒素标准--无效|" + reason + "|TEVO"}},
      {"excluding a tube of a stored run asks why and records it",
       [&] {
         // Once results are stored, toggling a tube asks for a reason and records the old and new
         // tube name.
         prompter.answerReasons({"复检"});
         EXPECT_EQ(ToggleTube(context(), analysis, 2), ChangeOutcome::Done);
         EXPECT_EQ(name(2), "内毒素标准--无效");
       },
       {"排除管|TestDataList|<run> 管3 内毒素标准|试管名称|内毒素标准|内毒素标准--无效|复检|TEVO"}},
      {"taking it back is recorded as its undo",
       [&] {
         // Toggling the same tube again restores the name and is recorded as an undo, not as a
         // second exclusion.
         prompter.answerReasons({"录入错误"});
         EXPECT_EQ(ToggleTube(context(), analysis, 2), ChangeOutcome::Done);
         EXPECT_EQ(name(2), "内毒素标准");
       },
       {"撤销排除|TestDataList|<run> 管3 内毒素标准|试管名称|内毒素标准--无效|内毒素标准|录入错误|TEVO"}},
      {"deleting the run keeps what its row held",
       [&] {
         // Deletion asks a yes/no question first, then a reason; the row keeps the deleted head's
         // fields as its old value.
         prompter.answerQuestions({true});
         prompter.answerReasons({"重复录入"});
         EXPECT_EQ(DeleteRun(context(), run), ChangeOutcome::Done);
         EXPECT_FALSE(FindTestHead(db(), run.testId));
       },
       {"删除试验|TestHeadList|<run>||检验日期=2017-05-03_09:41:07; 检验员=张三; LysateLotNo=LOT1; "
        "LysateSens=0.125; EndotoxinLotNo=EC1; BETWaterLotNo=W1; RoomTemp=22; CollectionInterval=10; "
        "Wavelength=405nm,Type: 12345; DataFilePath=" + kRunFile + "||重复录入|TEVO"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Counting before the step lets mid() pick out exactly the rows the step added.
    const qsizetype before = trail().size();
    step.act();
    EXPECT_EQ(trail().mid(before), step.rows);
  }
  // Every row in UTC from the program's clock; the run's history is all of them, oldest first.
  EXPECT_EQ(QueryAudit(db(), {}).front().entry.at, clock.now());
  // History is found by identity even after the run's head row is gone; equal sizes show every
  // trail row belongs to this run.
  const std::vector<AuditRecord> history = RunHistory(db(), analysis.identity());
  ASSERT_EQ(history.size(), size_t(trail().size()));
  EXPECT_EQ(history.front().entry.action, audit::kStoreProductResult);
  EXPECT_EQ(history.back().entry.action, audit::kDeleteRun);
}

// The run's history holds its own rows only: other runs whose keys start like its own are not
// part of it.
TEST_F(ProductChangesTest, HistoryOfARunLeavesOtherRunsOut) {
  ASSERT_EQ(store(Verdict::Pass), StoreOutcome::Stored);
  // The foreign rows go in one transaction: three identities, two rows each, six rows in all.
  Transaction t(db());
  for (const ProductRunIdentity& other : {ProductRunIdentity{kRunFile + "x", "2017-05-03_09:41:07"},
                                          ProductRunIdentity{kRunFile, "2017-05-03_09:41:070"},
                                          ProductRunIdentity{kRunFile, "2017-05-03_09:41:07!"}})
    AppendAuditRows(db(), {AuditRow(context().actor("复检"), audit::kExcludeTube, "TestDataList",
                                    ProductAuditKey(other, "管1 样品A")),
                           AuditRow(context().actor("复检"), audit::kDeleteRun, "TestHeadList", ProductAuditKey(other))});
  t.commit();
  const std::vector<AuditRecord> history = RunHistory(db(), analysis.identity());
  // Exactly the six foreign rows are left out, including the two whose keys begin with this run's
  // key followed by more date characters.
  EXPECT_EQ(history.size(), size_t(trail().size() - 6));
  // A row belongs to the run only if its key is the run key or the run key followed by a space.
  for (const AuditRecord& r : history) EXPECT_TRUE(r.entry.recordKey.startsWith(kRunKey + " ") || r.entry.recordKey == kRunKey);
  // An empty identity matches nothing.
  EXPECT_TRUE(RunHistory(db(), {}).empty());
}

// A cancelled reason, or a No, changes nothing and records nothing.
TEST_F(ProductChangesTest, CancellingTheReasonCancelsTheChange) {
  ASSERT_EQ(store(Verdict::Pass), StoreOutcome::Stored);
  const QStringList stored = trail();
  // An empty answer stands for a cancelled reason dialog.
  prompter.answerReasons({QString()});
  EXPECT_EQ(ToggleTube(context(), analysis, 2), ChangeOutcome::Cancelled);
  EXPECT_EQ(name(2), "内毒素标准");
  EXPECT_EQ(prompter.asked().back().kind, "reason");
  EXPECT_EQ(prompter.asked().back().text, "排除试管 管3 内毒素标准（结果已入库）");

  // Answering No cancels before any reason is asked.
  prompter.answerQuestions({false});
  EXPECT_EQ(DeleteRun(context(), run), ChangeOutcome::Cancelled);
  prompter.answerQuestions({true});
  // Answering Yes but then cancelling the reason cancels as well.
  prompter.answerReasons({QString()});
  EXPECT_EQ(DeleteRun(context(), run), ChangeOutcome::Cancelled);
  EXPECT_EQ(prompter.asked().back().text, "删除试验 " + kRunKey);
  EXPECT_TRUE(FindTestHead(db(), run.testId));
  EXPECT_EQ(trail(), stored);
}

// When the trail cannot take the rows, the change is refused whole and the user is told.
TEST_F(ProductChangesTest, AChangeWhoseAuditRowsCannotBeWrittenIsRefusedWhole) {
  const QString date = analysis.identity().assayDate;
  // Renaming the audit table makes every audit insert fail.
  db().exec("ALTER TABLE AuditTrail RENAME TO AuditTrailAway");
  // The results and verdicts are not stored either: the store is all or nothing with its audit
  // rows.
  EXPECT_EQ(store(Verdict::Pass), StoreOutcome::NotStored);
  EXPECT_TRUE(prompter.asked().back().text.startsWith(kStoreFailedMessage));
  EXPECT_TRUE(StoredResults(db(), date).isEmpty());
  EXPECT_TRUE(StoredVerdicts(db(), date).rows.isEmpty());

  prompter.answerQuestions({true});
  prompter.answerReasons({"重复录入"});
  // Deletion is Refused rather than Cancelled, and the head row stays.
  EXPECT_EQ(DeleteRun(context(), run), ChangeOutcome::Refused);
  EXPECT_TRUE(prompter.asked().back().text.startsWith(kAuditWriteFailedMessage));
  EXPECT_TRUE(FindTestHead(db(), run.testId));

  // A stored run's tube stays as it was.
  db().exec("ALTER TABLE AuditTrailAway RENAME TO AuditTrail");
  ASSERT_EQ(store(Verdict::Pass), StoreOutcome::Stored);
  db().exec("ALTER TABLE AuditTrail RENAME TO AuditTrailAway");
  prompter.answerReasons({"复检"});
  // The grid name stays as it was, so the exclusion was not applied.
  EXPECT_EQ(ToggleTube(context(), analysis, 2), ChangeOutcome::Refused);
  EXPECT_EQ(name(2), "内毒素标准");
}

// A run of an older release keeps its tubes in TestDataList until it is first opened; deleting
// it before then keeps each tube's row, readings included, in the trail.
TEST_F(ProductChangesTest, DeletingALegacyRunKeepsItsTubeRows) {
  TestHeadRow legacy;
  // The legacy head has no data file path; the trail's key is built from its date instead.
  legacy.head = {"2016-02-01_08:00:00", "李", "LOT0", "", "EC0", "", "", "", "10", ""};
  legacy.testId = AppendTestHead(db(), legacy);
  // A tube row written straight to TestDataList, as runs of an older release keep them.
  AppendTestDataRow(db(), legacy.testId, {0, {"1", "样品", "L1", "", "", "", "3"}, "1000 990 980 "});
  prompter.answerQuestions({true});
  prompter.answerReasons({"重复录入"});
  ASSERT_EQ(DeleteRun(context(), legacy), ChangeOutcome::Done);
  const QStringList rows = trail();
  // One row for the head and one for the tube; the tube row lists only non-empty fields, with the
  // readings' trailing space dropped.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1], "删除试验|TestDataList|\\Instr\\201602\\2016-02-01_080000.dat 2016-02-01_08:00:00 管1 样品||"
                     "TubeNo=1; TubeName=样品; SampleLotNo=L1; Number_1=3; DataString=1000 990 980||重复录入|TEVO");
  EXPECT_TRUE(TestDataRows(db(), legacy.testId).isEmpty());
  // Deleted meanwhile by another window: told, nothing more recorded.
  prompter.answerQuestions({true});
  prompter.answerReasons({"重复录入"});
  // A second delete of the same run is Refused with its own message and adds no row.
  EXPECT_EQ(DeleteRun(context(), legacy), ChangeOutcome::Refused);
  EXPECT_EQ(prompter.asked().back().text, kRunGoneMessage);
  EXPECT_EQ(trail().size(), 2);
}

}  // namespace
