/*
 * Tests StoreJudgedRun, which stores a judged run's result rows and verdicts in the results
 * database under the run's date text. The fixture starts a database in a temporary folder and
 * supplies a scripted prompter, a change-reasons file, a fixed clock and a limit for sample A lot
 * L1. A passing run is stored without questions. A failing or undecided run must get a usable
 * reason through the prompter first. Storing the same run again only reports that it is already
 * stored.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/ChangeReasons.h"
#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "product/VerdictStorage.h"

using namespace tubalyx;

namespace {

const QString kDate = "2017-05-03_09:41:07";

// Builds one item whose verdict matches the overall verdict. The overall reason text reappears
// inside the storage prompt.
RunVerdicts Judged(Verdict overall) {
  RunVerdicts v;
  v.criteriaName = "药典协调标准";
  v.overall = overall;
  v.overallReason = overall == Verdict::Pass ? "各项均符合" : "1 项不符合";
  v.items.push_back({"标准曲线", "r = -0.9990", "|r| ≥ 0.980", overall, "…"});
  return v;
}

// Only the first row matches the fixture's limit (sample A, lot L1), so only it gets a limit when
// stored.
QList<InstruReportRow> Rows() {
  InstruReportRow a, b;
  a.sampleName = "样品A";
  a.sampleLot = "L1";
  a.originConc = "2.500";
  b.sampleName = "样品B";
  b.sampleLot = "L2";
  b.originConc = "<0.500";
  return {a, b};
}

class VerdictStorageTest : public ::testing::Test {
 protected:
  VerdictStorageTest()
      : database(folder.paths()),
        reasons(folder.paths().changeReasonsFile()),
        clock(QDateTime(QDate(2017, 5, 3), QTime(2, 0), Qt::UTC)) {
    // The database must be started before store() hands out db().
    database.start();
    limits.set({"样品A", "L1", 0.25, LimitUnit::PerMg});
  }
  StoreOutcome store(Verdict overall) {
    return StoreJudgedRun({database.db(), prompter, reasons, clock, "TEVO"},
                          {{"\\Instr\\201705\\2017-05-03_094107.dat", kDate}, Rows(), Judged(overall), limits, {}});
  }
  TempDataFolder folder;
  ResultsDatabase database;
  ScriptedPrompter prompter;
  ChangeReasons reasons;
  ManualClock clock;
  SampleLimits limits;
};

// A run judged 不符合 is stored only with a reason: cancelling, or giving none, stores nothing
// and can be tried again; the reason given is kept with the verdicts.
TEST_F(VerdictStorageTest, AFailedRunIsStoredOnlyWithAReason) {
  // Answers are consumed in order: a null string acts as cancel, and the blank-only answer reaches
  // the no-reason message.
  prompter.answerTexts({QString(), "   "});
  EXPECT_EQ(store(Verdict::Fail), StoreOutcome::NotStored);  // cancelled
  EXPECT_EQ(store(Verdict::Fail), StoreOutcome::NotStored);  // blanks only
  // Three questions in all: two reason prompts, then the message shown after the blank answer.
  // Cancelling shows no message.
  ASSERT_EQ(prompter.asked().size(), 3);
  EXPECT_EQ(prompter.asked()[0].kind, "text");
  EXPECT_EQ(prompter.asked()[0].text, "本次试验判定为“不符合”（1 项不符合）。\n仍要入库，请填写原因：");
  EXPECT_EQ(prompter.asked()[2].text, kNoStoreReasonMessage);
  EXPECT_TRUE(StoredResults(database.db(), kDate).isEmpty());
  EXPECT_TRUE(StoredVerdicts(database.db(), kDate).rows.isEmpty());

  prompter.clear();
  prompter.answerTexts({"复核标准品后放行，见偏差单 D-17"});
  EXPECT_EQ(store(Verdict::Fail), StoreOutcome::Stored);
  const StoredRunVerdicts stored = StoredVerdicts(database.db(), kDate);
  EXPECT_EQ(stored.storeReason, "复核标准品后放行，见偏差单 D-17");
  EXPECT_EQ(stored.rows.value(0).verdict, "不符合");

  // Stored already: told so, nothing asked.
  prompter.clear();
  EXPECT_EQ(store(Verdict::Fail), StoreOutcome::AlreadyStored);
  EXPECT_EQ(prompter.texts(), QStringList{kAlreadyStoredMessage});
}

TEST_F(VerdictStorageTest, UndecidedRunsAskTooAndAReasonThatCannotBeKeptIsRefused) {
  // A reason containing a line break cannot be kept, so it is refused with an error and nothing is
  // stored.
  prompter.answerTexts({"第一行\n第二行"});
  EXPECT_EQ(store(Verdict::Undecided), StoreOutcome::NotStored);
  ASSERT_EQ(prompter.asked().size(), 2);
  EXPECT_TRUE(prompter.asked()[0].text.startsWith("本次试验判定为“无法判断”"));
  EXPECT_EQ(prompter.asked()[1].kind, "error");
  EXPECT_TRUE(StoredResults(database.db(), kDate).isEmpty());
}

// A valid run is stored at once; each sample's limit is kept on its rows and read back.
TEST_F(VerdictStorageTest, AValidRunIsStoredWithoutAQuestionAndKeepsItsLimits) {
  EXPECT_EQ(store(Verdict::Pass), StoreOutcome::Stored);
  EXPECT_TRUE(prompter.asked().isEmpty());
  EXPECT_EQ(StoredVerdicts(database.db(), kDate).storeReason, "");
  const QList<InstruReportRow> rows = StoredResults(database.db(), kDate);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].endotoxinLimit, "0.25");
  EXPECT_EQ(rows[0].limitUnit, "EU/mg");
  EXPECT_EQ(rows[1].endotoxinLimit, "");
  // LimitsOfStoredRows rebuilds from the stored rows exactly the limits that went in.
  EXPECT_EQ(LimitsOfStoredRows(rows), limits);
}

}  // namespace
