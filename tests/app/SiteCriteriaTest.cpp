/*
 * Tests that SiteCriteria, once allowChanges has given it the settings, the results database and a
 * user, lets an administrator choose a criteria set or save the laboratory limits only after a
 * reason is typed. Each change rewrites its file and adds its audit row, or does neither. The
 * fixture starts the database and writes a settings file holding a unit name, so a choice must
 * rewrite the file without losing that line. Typed builds the list the editor sends, and
 * ScriptedPrompter supplies the reasons in the order the calls ask for them.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "QtPrinters.h"
#include "StoredAuditRows.h"
#include "app/SiteCriteria.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "db/ResultsDatabase.h"
#include "product/CriteriaFile.h"

using namespace tubalyx;

namespace {

// The laboratory's limits as the editor shows them, with one box retyped.
QStringList Typed(const SiteCriteria& criteria, int box, const QString& text) {
  // The laboratory set's current field texts with the one at index box replaced; box 6 is the CV %
  // limit and box 1 the concentration count, as the messages below show.
  QStringList typed = LaboratoryFieldTexts(ChosenCriteria(criteria.choice().sets, kLaboratorySetId));
  typed[box] = text;
  return typed;
}

class SiteCriteriaTest : public ::testing::Test {
 protected:
  SiteCriteriaTest() {
    results.start();
    settings.unitName() = "某某医院";
    EXPECT_TRUE(WriteSiteSettings(settings, log.folder().paths().settingsFile()));
  }
  // Returned by value, it keeps pointers to the fixture's settings and database, which outlive
  // each test.
  SiteCriteria administered() {
    SiteCriteria criteria(log.folder().paths(), prompter, clock);
    criteria.allowChanges(&settings, &results.db(), "管理员");
    return criteria;
  }
  // Reads the file afresh so the checks see what was written, not the in-memory settings.
  SiteSettings onDisk() const {
    SiteSettings read;
    ReadSiteSettings(read, log.folder().paths().settingsFile());
    return read;
  }

  LogCapture log;
  ResultsDatabase results{log.folder().paths()};
  SiteSettings settings;
  ScriptedPrompter prompter;
  ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(14, 0))};
};

// Both changes decide verdicts: each asks why, and lands with its rows or not at all.
TEST_F(SiteCriteriaTest, ChoosingASetOrChangingTheLaboratoryLimitsAsksWhyAndIsRecorded) {
  SiteCriteria criteria = administered();
  // Reasons are consumed in order: the first by choose, the second by saveLaboratory.
  prompter.answerReasons({"采用实验室标准", "方法验证"});
  ASSERT_TRUE(criteria.choose(kLaboratorySetId));
  EXPECT_EQ(criteria.choice().chosenId, kLaboratorySetId);
  EXPECT_EQ(onDisk().criteriaSetId(), kLaboratorySetId);
  EXPECT_EQ(onDisk().unitName(), "某某医院");
  EXPECT_TRUE(criteria.mayEditLaboratory());

  ASSERT_TRUE(criteria.saveLaboratory(Typed(criteria, 6, "7.5")));
  EXPECT_EQ(criteria.choice().chosen().maxCvPercent, 7.5);
  // Each reason prompt names the old and new value, e.g. CV % 10 → 7.5.
  EXPECT_EQ(prompter.texts(), QStringList({"选择判定标准：药典协调标准 → 实验室标准", "修改实验室判定标准：CV % ≤ 10 → 7.5"}));
  EXPECT_EQ(StoredAuditRows(results.db()),
            QStringList({"修改系统设置 | HospitalName.txt | HospitalName.txt | 第9行 判定标准 |  | laboratory | 采用实验室标准",
                         "修改判定标准 | RunCriteria.txt | 判定标准 laboratory | max_cv_percent | 10 | 7.5 | 方法验证"}));
  for (const AuditRecord& r : QueryAudit(results.db(), {})) EXPECT_EQ(r.entry.user, "管理员");
}

TEST_F(SiteCriteriaTest, NoReasonOrNoRowMeansNoChange) {
  struct Case {
    const char* name;
    QStringList reasons;  // a null text cancels the box
    bool breakTrail;
    QString told;         // the error shown, if any
  };
  // A cancelled reason shows no error; a broken trail shows one error for choose and one for
  // saveLaboratory, hence 2.
  const Case cases[] = {
      {"reason cancelled", {QString()}, false, {}},
      {"trail cannot be written", {"方法验证", "方法验证"}, true, "审计追踪无法写入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder and database of its own per case keep the broken trail away from the other case and
    // the fixture.
    LogCapture own;
    ResultsDatabase db(own.folder().paths());
    db.start();
    SiteSettings kept;
    ScriptedPrompter asked;
    asked.answerReasons(c.reasons);
    if (c.breakTrail) BreakAuditTrail(db.db());
    SiteCriteria criteria(own.folder().paths(), asked, clock);
    criteria.allowChanges(&kept, &db.db(), "管理员");
    const QStringList typed = Typed(criteria, 0, "0.99");

    EXPECT_FALSE(criteria.choose(kOlderTextSetId));
    // The refused choice leaves the harmonised set chosen and the set id in the settings empty.
    EXPECT_EQ(criteria.choice().chosenId, kHarmonisedSetId);
    EXPECT_TRUE(kept.criteriaSetId().isEmpty());
    EXPECT_FALSE(criteria.saveLaboratory(typed));
    // The criteria file's third set still holds 0.98, so the typed 0.99 never landed.
    EXPECT_EQ(LoadCriteriaSets(CriteriaFilePath(own.folder().paths())).sets[2].minAbsR, 0.98);
    EXPECT_TRUE(StoredAuditRows(db.db()).isEmpty());
    int errors = 0;
    for (const ScriptedPrompter::Asked& a : asked.asked()) {
      if (a.kind != "error") continue;
      ++errors;
      EXPECT_TRUE(a.text.contains(c.told)) << a.text.toStdString();
    }
    EXPECT_EQ(errors, c.told.isEmpty() ? 0 : 2);
  }
}

TEST_F(SiteCriteriaTest, NothingChangesWithoutAnAdministratorOrWithALimitThatIsNoNumber) {
  // Without allowChanges, nothing can change and choose refuses before any prompt.
  SiteCriteria viewer(log.folder().paths(), prompter, clock);
  EXPECT_FALSE(viewer.mayChange());
  EXPECT_FALSE(viewer.choose(kLaboratorySetId));
  EXPECT_TRUE(prompter.asked().isEmpty());

  SiteCriteria criteria = administered();
  EXPECT_FALSE(criteria.saveLaboratory(Typed(criteria, 1, "三")));
  EXPECT_FALSE(criteria.saveLaboratory(Typed(criteria, 6, "0")));
  EXPECT_EQ(prompter.texts(), QStringList({"实验室标准 “浓度数 ≥” 不是数字：三",
                                           "实验室标准无法保存：第12行：max_cv_percent 的值 “0” 无效"}));
  EXPECT_TRUE(StoredAuditRows(results.db()).isEmpty());
}

}  // namespace
