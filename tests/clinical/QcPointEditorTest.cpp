/*
 * Tests QcPointEditor, which marks one stored QC result as excluded or gives it a comment. Each
 * change asks for a reason through the scripted prompter and, once confirmed, writes the note
 * together with an audit row under "QcPointNotes". The fixture inserts one positive-control row
 * and builds the matching QcDayPoint. stored() reads the saved note back and trail() reads its
 * audit rows. An empty reason answer cancels, and a comment is checked before any reason is asked.
 */
#include <gtest/gtest.h>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "clinical/QcPointEditor.h"
#include "db/AuditActions.h"
#include "db/AuditQuery.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

class QcPointEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The QcDayPoint fields mirror the inserted row: the same date, level and lot, and 0.41 taken
    // from "0.41 EU/mL".
    point.cliniId = InsertCliniExamList(results.db(), {{"姓名", "质控阳性+"}, {"送检日期", "2017-05-03_09:00"},
                                                       {"实测值", "0.41 EU/mL"}, {"样品批号", "Q7"}});
    point.day = 3;
    point.testDate = "2017-05-03_09:00";
    point.level = "质控阳性+";
    point.controlLot = "Q7";
    point.value = 0.41;
  }
  // value() returns a default QcPointNote when nothing is stored, so an untouched point equals
  // QcPointNote{}.
  QcPointNote stored() { return ReadQcPointNotes(results.db(), {point.cliniId}).value(point.cliniId); }
  std::vector<AuditRecord> trail() { return AuditHistory(results.db(), "QcPointNotes", QcPointKey(point)); }

  TempDataFolder folder;
  ResultsDatabase results{folder.paths()};
  // start() runs right after the database is constructed, before the editor that uses results.db()
  // is built.
  StartupReport started = results.start();
  ScriptedPrompter prompter;
  ManualClock clock{QDateTime(QDate(2017, 5, 4), QTime(10, 0))};
  QcPointEditor editor{results.db(), prompter, folder.paths().changeReasonsFile(), clock, "TEVO"};
  QcDayPoint point;
};

}  // namespace

TEST_F(QcPointEditorTest, ACancelledReasonChangesNothing) {
  // An empty reason counts as cancelling. For editComment the comment text is answered first,
  // because the text is asked before the reason.
  prompter.answerReasons({QString()});
  EXPECT_FALSE(editor.setExcluded(point, true));
  prompter.answerTexts({"复溶错误"});
  prompter.answerReasons({QString()});
  EXPECT_FALSE(editor.editComment(point));
  EXPECT_EQ(stored(), QcPointNote{});
  EXPECT_TRUE(trail().empty());
}

TEST_F(QcPointEditorTest, ExclusionAndCommentAreStoredWithTheirAuditRows) {
  prompter.answerReasons({"质控品失效"});
  ASSERT_TRUE(editor.setExcluded(point, true));
  // point.note is refreshed from the store before each further edit, so the editor starts from
  // what was saved, including the earlier exclusion.
  point.note = stored();
  // The comment is stored trimmed: "  复溶错误 " becomes "复溶错误", both in the note and in the audit
  // row.
  prompter.answerTexts({"  复溶错误 "});
  prompter.answerReasons({"补充说明"});
  ASSERT_TRUE(editor.editComment(point));
  EXPECT_EQ(stored(), (QcPointNote{true, "复溶错误"}));

  const std::vector<AuditRecord> rows = trail();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].entry.action, audit::kQcPoint);
  EXPECT_EQ(rows[0].entry.field, "排除");
  EXPECT_EQ(rows[0].entry.oldValue, "否");
  EXPECT_EQ(rows[0].entry.newValue, "是");
  EXPECT_EQ(rows[0].entry.reason, "质控品失效");
  EXPECT_EQ(rows[0].entry.user, "TEVO");
  EXPECT_EQ(rows[1].entry.field, "备注");
  EXPECT_EQ(rows[1].entry.newValue, "复溶错误");

  point.note = stored();
  prompter.answerReasons({"复核后计入"});
  ASSERT_TRUE(editor.setExcluded(point, false));  // counted again, the comment kept
  EXPECT_EQ(stored(), (QcPointNote{false, "复溶错误"}));
  EXPECT_EQ(trail().size(), 3u);
}

TEST_F(QcPointEditorTest, ACommentWithALineBreakIsRefusedBeforeAnyReason) {
  // The reason answer is queued but must stay unused. Line breaks are refused before the reason
  // prompt.
  prompter.answerTexts({"第一行\n第二行"});
  prompter.answerReasons({"不应被问到"});
  EXPECT_FALSE(editor.editComment(point));
  EXPECT_EQ(stored(), QcPointNote{});
  for (const auto& asked : prompter.asked()) EXPECT_NE(asked.kind, "reason");
}
