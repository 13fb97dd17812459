// Stored clinical curves decide results: every import and deletion writes its audit rows in the
// transaction that stores or deletes the curves.
#include "AuditTrailRows.h"
#include "CurveFixture.h"
#include "db/AuditActions.h"

using namespace tubalyx;

namespace {

const QStringList kFilesByName = {"3600", "85", "90", "94", "95"};  // thresholds of the files in name order
const QStringList kCodeOrder = {"95", "94", "90", "85", "4500"};    // thresholds in a code's order

// The five rows of a lot: imported from its files (or `source`), or deleted with what it held.
std::vector<ExpectedAuditRow> LotRows(const QString& action, const QString& item, const QString& kitLot,
                                      const QStringList& thresholds, const QString& source,
                                      const QString& reason = {}) {
  std::vector<ExpectedAuditRow> rows;
  const bool imported = action == audit::kImportCurve;
  for (const QString& threshold : thresholds) {
    const QString from = "来源 " + (source.isEmpty() ? kitLot + "_" + threshold + ".std" : source);
    rows.push_back({action, "CliniExamStd", item + " " + kitLot + " 达限值" + threshold, "",
                    imported ? "" : "检测时间", imported ? from : "", reason});
  }
  return rows;
}

class CurveAuditTest : public CurveFixture {
 protected:
  std::optional<CliniExamStdRow> firstOf(const QString& kitLot) {
    for (const CliniExamStdRow& row : stored())
      if (row.kitLot == kitLot) return row;
    return std::nullopt;
  }
};

TEST_F(CurveAuditTest, ImportsAndDeletionsWriteTheirRows) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<ExpectedAuditRow> added;
  };
  const QStringList glucanFiles = writeSet(GlucanLot(), folder.paths().standardFolder());
  std::vector<ExpectedAuditRow> trail;
  const Step steps[] = {
      {"a set of curve files", [&] { ASSERT_TRUE(engine().importSetOf(glucanFiles[0])); },
       LotRows(audit::kImportCurve, "真菌葡聚糖", "BG26A0101", kFilesByName, {})},
      {"the same set again stores nothing", [&] { EXPECT_FALSE(engine().importSetOf(glucanFiles[0])); }, {}},
      {"a scanned code", [&] { engine().scanTick(DemoScanCode(EndotoxinLot())); },
       LotRows(audit::kImportCurve, "脂多糖", "LPS2611B07", kCodeOrder, "二维码")},
      {"a deletion whose reason is cancelled",
       [&] {
         prompter.answerQuestions({true});
         prompter.answerReasons({QString()});
         EXPECT_FALSE(engine().deleteCurvesOf(firstOf("LPS2611B07")));
       },
       {}},
      {"a deletion with its reason",
       [&] {
         prompter.answerQuestions({true});
         prompter.answerReasons({"批号停用"});
         EXPECT_TRUE(engine().deleteCurvesOf(firstOf("LPS2611B07")));
       },
       LotRows(audit::kDeleteCurve, "脂多糖", "LPS2611B07", kCodeOrder, {}, "批号停用")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    trail.insert(trail.end(), step.added.begin(), step.added.end());
    ExpectTrail(db(), trail);
  }
  EXPECT_EQ(stored().size(), 5);  // the glucan lot
  // What the trail shows are the curve's numbers, not their stored transposed texts.
  const std::vector<AuditEntry> rows = TrailOldestFirst(db());
  EXPECT_TRUE(rows[4].newValue.contains("a=2.812 b=-0.3125 c=0.0125")) << rows[4].newValue.toStdString();
  EXPECT_TRUE(rows.back().oldValue.contains("a=0.02 b=0.8 c=0 相关系数 0.997 浓度0.0025–0.5")) << rows.back().oldValue.toStdString();
  EXPECT_EQ(rows.front().at, clock.now().toUTC());
}

TEST_F(CurveAuditTest, CancellingTheReasonDeletesNothing) {
  const QStringList files = writeSet(GlucanLot(), folder.paths().standardFolder());
  ASSERT_TRUE(engine().importSetOf(files[0]));
  const size_t rowsBefore = TrailOldestFirst(db()).size();
  prompter.clear();
  prompter.answerQuestions({true});
  EXPECT_FALSE(engine().deleteCurvesOf(stored().first()));  // no reason given: as if cancelled
  EXPECT_EQ(prompter.asked().last().kind, "reason");
  EXPECT_EQ(stored().size(), 5);
  EXPECT_EQ(TrailOldestFirst(db()).size(), rowsBefore);
}

// Without its audit rows a change does not happen: the trail made unwritable, nothing is stored
// or deleted and the user is told.
TEST_F(CurveAuditTest, AChangeWhoseRowsCannotBeWrittenIsRefusedWhole) {
  const QStringList files = writeSet(GlucanLot(), folder.paths().standardFolder());
  ASSERT_TRUE(engine().importSetOf(files[0]));
  const CliniExamStdRow current = stored().first();
  db().exec("DROP TABLE AuditTrail");
  prompter.clear();

  EXPECT_FALSE(engine().scanTick(DemoScanCode(EndotoxinLot())) == CurveImport::ScanAction::Wait);
  EXPECT_EQ(stored().size(), 5);
  EXPECT_FALSE(prompter.wasTold("导入成功,请重新启动软件!"));

  prompter.answerQuestions({true});
  prompter.answerReasons({"批号停用"});
  EXPECT_FALSE(engine().deleteCurvesOf(current));
  EXPECT_EQ(stored().size(), 5);
  int failures = 0;
  for (const ScriptedPrompter::Asked& asked : prompter.asked()) failures += asked.kind == "error" ? 1 : 0;
  EXPECT_EQ(failures, 2);
}

}  // namespace
