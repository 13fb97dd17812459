// Curve files written by the product analysis decide results: storing a run's curve and
// encrypting curves for distribution write audit rows, committed only with the file change.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "AuditTrailRows.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "db/AuditActions.h"
#include "product/CurveAuditText.h"
#include "product/CurveEncryption.h"
#include "product/CurveFileStore.h"

using namespace tubalyx;

namespace {

// These nine head texts start each stored file. The store row quotes the reagent lot, the standard
// lot and the test date from them.
CurveFileHead Head() { return {{"2017-05-03_09:41:07", "张三", "LOT1", "0.125", "S2", "W1", "25", "37", "405"}}; }

// The fields are kind, a, b, c, r, cmin and cmax, in that order. The store row quotes them as a=…
// b=… c=… r=…, with 浓度cmin–cmax.
const StandardCurve kCurve{CurveKind::Quadratic, 2.9165, -0.2133, 0.0188, 0.9999, 0.005, 5};
// Each point is concentration then onset. The row lists them as conc:onset, separated by commas.
const std::vector<StandardPointText> kPoints = {{"0.005", "3200"}, {"0.05", "1700"}, {"0.5", "950"}, {"5", "600"}};

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CurveFileAuditTest : public ::testing::Test {
 protected:
  // The standard folder is created first because StoreCurveFile writes into it and the save
  // dialog's answer points there.
  CurveFileAuditTest() { QDir().mkpath(std()); }
  QString std() const { return data.folder.paths().standardFolder(); }
  bool store(const StandardCurve& curve) {
    // Every call queues the same path as the save dialog's answer, so each store targets
    // LOT1_S2.std. Any overwrite question or reason must be queued before calling.
    prompter.answerFiles({std() + "/LOT1_S2.std"});
    return StoreCurveFile(prompter, data.audit(), std(), "LOT1", "S2", Head(), curve, kPoints);
  }
  void failAuditRows() {
    // A temporary trigger aborts every insert into AuditTrail, so any audit row fails as it would
    // on a full disk.
    data.db().exec("CREATE TEMP TRIGGER FailAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }

  AuditedDataFolder data;
  ScriptedPrompter prompter;
};

TEST_F(CurveFileAuditTest, StoringAndEncryptingWriteTheirRows) {
  StandardCurve changed = kCurve;
  changed.a = 3;
  // The trend line is computed from the changed curve because the file being encrypted in the last
  // step holds a = 3, stored by the third step.
  const QString trendLine = TrendLine(CurveFileLines(Head(), changed, kPoints));
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<ExpectedAuditRow> added;
  };
  // The steps share one folder and one trail and run in order. Each one relies on the file left by
  // the one before it.
  const Step steps[] = {
      {"a run's curve stored", [&] { EXPECT_TRUE(store(kCurve)); },
       {{audit::kStoreCurve, kCurveFileAuditTable, "LOT1_S2.std", "", "",
         "试剂批号 LOT1 标准品批号 S2 检验日期 2017-05-03_09:41:07 a=2.9165 b=-0.2133 c=0.0188 r=0.9999 浓度0.005–5 "
         "标准点 0.005:3200, 0.05:1700, 0.5:950, 5:600",
         ""}}},
      {"replacing it, reason cancelled",
       [&] {
         prompter.answerQuestions({true});
         // The overwrite is accepted, but an empty reason counts as a cancelled reason dialog. The
         // store is refused and adds no row.
         prompter.answerReasons({QString()});
         EXPECT_FALSE(store(changed));
       },
       {}},
      {"replacing it with a reason",
       [&] {
         prompter.answerQuestions({true});
         // With the reason given, the row records only the changed coefficient: old a=2.9165, new
         // "a=3 ".
         prompter.answerReasons({"复检"});
         EXPECT_TRUE(store(changed));
       },
       {{audit::kStoreCurve, kCurveFileAuditTable, "LOT1_S2.std", "", "a=2.9165", "a=3 ", "复检"}}},
      {"encrypted as a single-tube curve",
       [&] {
         // Answering no picks the single-tube layout. That writes the encrypted file plus a trend
         // file, and the trend file gets two rows, one for the trend line and one for the end
         // line.
         prompter.answerQuestions({false});
         EncryptCurveFolder(std() + "/LOT1_S2.std", prompter, data.audit(), QDate(2017, 5, 4));
       },
       {{audit::kEncryptCurve, kCurveFileAuditTable, "LOT1_S2_E.std", "", "", "由 LOT1_S2.std 加密（单管）：试剂批号 LOT1", ""},
        {audit::kEncryptCurve, kCurveFileAuditTable, "LOT1_Trend.std", "趋势行", "", trendLine, ""},
        {audit::kEncryptCurve, kCurveFileAuditTable, "LOT1_Trend.std", "结束行", "", "/END/", ""}}},
  };
  std::vector<ExpectedAuditRow> trail;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    trail.insert(trail.end(), step.added.begin(), step.added.end());
    // The whole trail is compared after every step, so a missing or extra row shows up at the step
    // that caused it.
    ExpectTrail(data.db(), trail);
  }
}

// Without its audit rows no curve file is written: neither the stored curve, nor the encrypted
// file and its trend line.
TEST_F(CurveFileAuditTest, AFileChangeWhoseRowsCannotBeWrittenLeavesTheFilesAlone) {
  ASSERT_TRUE(store(kCurve));
  const QByteArray stored = Bytes(std() + "/LOT1_S2.std");
  // The first store above succeeded with its row. Only the calls from here on meet the failing
  // trigger.
  failAuditRows();
  prompter.clear();

  StandardCurve changed = kCurve;
  changed.a = 3;
  prompter.answerQuestions({true});
  prompter.answerReasons({"复检"});
  EXPECT_FALSE(store(changed));
  // The refused overwrite leaves the stored bytes exactly as they were.
  EXPECT_EQ(Bytes(std() + "/LOT1_S2.std"), stored);

  prompter.answerQuestions({false});  // single tube: the encrypted file and a trend line
  // The same audit failure stops encryption, so neither the encrypted file nor the trend file may
  // appear.
  EncryptCurveFolder(std() + "/LOT1_S2.std", prompter, data.audit(), QDate(2017, 5, 4));
  EXPECT_FALSE(QFileInfo::exists(std() + "/LOT1_S2_E.std"));
  EXPECT_FALSE(QFileInfo::exists(std() + "/LOT1_Trend.std"));
  EXPECT_FALSE(prompter.wasTold("加密标准曲线已存储！"));
  int failures = 0;
  for (const ScriptedPrompter::Asked& asked : prompter.asked()) failures += asked.kind == "error" ? 1 : 0;
  // Two error messages are expected across the refused store and the refused encryption.
  EXPECT_EQ(failures, 2);
  // Only the first store's row is in the trail.
  EXPECT_EQ(TrailOldestFirst(data.db()).size(), 1u);
}

}  // namespace
