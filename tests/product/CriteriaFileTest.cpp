#include <gtest/gtest.h>

#include <QFile>

#include "LogCapture.h"
#include "QtPrinters.h"
#include "StoredAuditRows.h"
#include "TempDataFolder.h"
#include "db/ResultsDatabase.h"
#include "product/CriteriaChoice.h"
#include "product/CriteriaFile.h"

using namespace tubalyx;

namespace {

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QByteArray ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(CriteriaFile, FirstUseWritesTheDefaultsAndTheLaboratorySetRoundTrips) {
  LogCapture log;
  const QString path = CriteriaFilePath(log.folder().paths());
  const CriteriaLoad first = LoadCriteriaSets(path);
  EXPECT_TRUE(first.problem.isEmpty());
  EXPECT_EQ(first.sets, DefaultCriteriaSets());
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_EQ(first.sets[1].recoveryHigh, 150);

  RunCriteria lab = first.sets[2];
  lab.minAbsR = 0.99;
  lab.maxCvPercent = 7.5;
  lab.endotoxinLimit = 0.25;
  lab.id = kHarmonisedSetId;  // an administrator's change never reaches another set
  ASSERT_TRUE(SaveLaboratoryCriteria(path, lab));
  const CriteriaLoad again = LoadCriteriaSets(path);
  EXPECT_TRUE(again.problem.isEmpty());
  EXPECT_EQ(again.sets[0], DefaultCriteriaSets()[0]);
  EXPECT_EQ(again.sets[2].id, kLaboratorySetId);
  EXPECT_EQ(again.sets[2].minAbsR, 0.99);
  EXPECT_EQ(again.sets[2].maxCvPercent, 7.5);
  EXPECT_EQ(again.sets[2].endotoxinLimit, 0.25);
  EXPECT_TRUE(ReadText(path).contains("max_cv_percent=7.5"));  // a decimal point whatever the locale

  const QByteArray saved = ReadText(path);
  lab.minAbsR = 1.5;
  QString error;
  EXPECT_FALSE(SaveLaboratoryCriteria(path, lab, &error));
  EXPECT_TRUE(error.contains("min_abs_r")) << error.toStdString();
  EXPECT_EQ(ReadText(path), saved);
  EXPECT_TRUE(log.errorLines().isEmpty());
}

TEST(CriteriaFile, DamagedFileGivesTheDefaultsWithTheReason) {
  struct Case {
    const char* name;
    QByteArray text;
    QString reason;
  };
  const Case cases[] = {
      {"not a criteria file", "\x01\x02garbage", "第1行"},
      {"value out of range", "[laboratory]\nmin_abs_r=1.5\n", "第2行：min_abs_r"},
      {"decimal comma", "[harmonised]\nname=x\nrecovery_low_percent=50,5\n", "第3行"},
      {"unknown set", "[strict]\nmin_abs_r=0.99\n", "未知的标准"},
      {"key outside a set", "min_abs_r=0.99\n", "第1行"},
      {"recovery limits crossed", "[older]\nrecovery_low_percent=180\n", "回收率下限高于上限"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    const QString path = CriteriaFilePath(log.folder().paths());
    WriteText(path, c.text);
    const CriteriaLoad load = LoadCriteriaSets(path);
    EXPECT_EQ(load.sets, DefaultCriteriaSets());
    EXPECT_TRUE(load.problem.contains(c.reason)) << load.problem.toStdString();
    ASSERT_EQ(log.errorLines().size(), 1);
    EXPECT_TRUE(log.errorLines()[0].contains(c.reason));
    EXPECT_EQ(ReadText(path), c.text);  // left for the administrator to look at
  }
}

// The pharmacopoeial sets live in the program: a file edited to weaken them is read for the
// laboratory's set only, and the edit is reported. A file of an earlier version, which wrote
// every set with its defaults, reads without a word.
TEST(CriteriaFile, FixedSetsCannotBeChangedByTheFile) {
  LogCapture log;
  const QString path = CriteriaFilePath(log.folder().paths());
  WriteText(path,
            "[harmonised]\nname=宽松\nmin_abs_r=0.5\n[older]\nrecovery_high_percent=1000\n"
            "[laboratory]\nmax_cv_percent=7.5\n");
  const CriteriaLoad edited = LoadCriteriaSets(path);
  EXPECT_EQ(edited.sets[0], DefaultCriteriaSets()[0]);
  EXPECT_EQ(edited.sets[1], DefaultCriteriaSets()[1]);
  EXPECT_EQ(edited.sets[2].maxCvPercent, 7.5);
  EXPECT_TRUE(edited.problem.contains("药典协调标准、协调标准加严回收率（50–150 %） 的改动不生效")) << edited.problem.toStdString();
  EXPECT_EQ(log.errorLines().size(), 1);

  WriteText(path,
            "[harmonised]\nname=药典协调标准\nmin_abs_r=0.98\nrecovery_high_percent=200\n"
            "[older]\nname=药典旧版标准\nrecovery_high_percent=150\n[laboratory]\nname=实验室标准\nmin_abs_r=0.99\n");
  const CriteriaLoad earlier = LoadCriteriaSets(path);
  EXPECT_TRUE(earlier.problem.isEmpty()) << earlier.problem.toStdString();
  EXPECT_EQ(earlier.sets[1].name, "协调标准加严回收率（50–150 %）");
  EXPECT_EQ(earlier.sets[2].minAbsR, 0.99);

  ASSERT_TRUE(SaveLaboratoryCriteria(path, earlier.sets[2]));
  EXPECT_FALSE(ReadText(path).contains("[harmonised]"));  // only the laboratory's set is kept in the file
}

// A link to an endless device gives the defaults with the file named, not a start that runs
// out of memory.
TEST(CriteriaFile, ALinkToAnEndlessDeviceGivesTheDefaults) {
  LogCapture log;
  const QString path = CriteriaFilePath(log.folder().paths());
  ASSERT_TRUE(QFile::link("/dev/zero", path));
  const CriteriaLoad load = LoadCriteriaSets(path);
  EXPECT_EQ(load.sets, DefaultCriteriaSets());
  EXPECT_TRUE(load.problem.contains(path) && load.problem.contains("不是普通文件")) << load.problem.toStdString();
  EXPECT_EQ(log.errorLines().size(), 1);
}

TEST(CriteriaChoice, TheSetNamedInTheSiteSettingsOrTheDefault) {
  TempDataFolder folder;
  EXPECT_EQ(LoadCriteriaChoice(folder.paths(), kOlderTextSetId).chosen().recoveryHigh, 150);
  EXPECT_EQ(LoadCriteriaChoice(folder.paths(), "").chosen().id, kHarmonisedSetId);
  EXPECT_EQ(LoadCriteriaChoice(folder.paths(), "no such set").chosenId, kHarmonisedSetId);
}

}  // namespace

namespace {

AuditActor Administrator(const QString& reason) {
  return {"管理员", reason, QDateTime(QDate(2026, 12, 13), QTime(9, 0)), "lab-pc"};
}

// The laboratory's set changes only together with one row per changed limit; a file that held
// no readable set until now records the set's creation, every field with its new value.
TEST(CriteriaFile, ALaboratoryChangeIsRecordedFieldByFieldWithItsReason) {
  LogCapture log;
  ResultsDatabase results(log.folder().paths());
  results.start();
  const QString path = CriteriaFilePath(log.folder().paths());
  RunCriteria lab = LoadCriteriaSets(path).sets[2];
  lab.minAbsR = 0.99;
  lab.maxCvPercent = 7.5;
  ASSERT_TRUE(ChangeLaboratoryCriteria(results.db(), Administrator("方法验证"), path, lab));
  EXPECT_EQ(StoredAuditRows(results.db()),
            QStringList({"修改判定标准 | RunCriteria.txt | 判定标准 laboratory | max_cv_percent | 10 | 7.5 | 方法验证",
                         "修改判定标准 | RunCriteria.txt | 判定标准 laboratory | min_abs_r | 0.98 | 0.99 | 方法验证"}));
  EXPECT_EQ(LoadCriteriaSets(path).sets[2].maxCvPercent, 7.5);

  // Saving the same limits again changes nothing and records nothing, reason or not.
  EXPECT_TRUE(ChangeLaboratoryCriteria(results.db(), Administrator(""), path, lab));
  EXPECT_EQ(StoredAuditRows(results.db()).size(), 2);

  WriteText(path, "[laboratory]\nmin_abs_r=9\n");  // damaged: the defaults were in use
  lab.maxCvPercent = 8;
  ASSERT_TRUE(ChangeLaboratoryCriteria(results.db(), Administrator("文件损坏后重建"), path, lab));
  const QStringList rows = StoredAuditRows(results.db()).mid(2);
  EXPECT_EQ(rows.size(), CriteriaFields(lab).size());
  EXPECT_TRUE(rows.contains("修改判定标准 | RunCriteria.txt | 判定标准 laboratory | max_cv_percent |  | 8 | 文件损坏后重建"));
}

TEST(CriteriaFile, ALaboratoryChangeWithoutReasonOrWithoutItsRowsLeavesTheFileAlone) {
  LogCapture log;
  ResultsDatabase results(log.folder().paths());
  results.start();
  const QString path = CriteriaFilePath(log.folder().paths());
  RunCriteria lab = LoadCriteriaSets(path).sets[2];
  const QByteArray saved = ReadText(path);
  lab.maxCvPercent = 5;
  QString error;
  EXPECT_FALSE(ChangeLaboratoryCriteria(results.db(), Administrator(" "), path, lab, &error));
  EXPECT_TRUE(error.contains("须说明原因")) << error.toStdString();

  BreakAuditTrail(results.db());
  EXPECT_FALSE(ChangeLaboratoryCriteria(results.db(), Administrator("方法验证"), path, lab, &error));
  EXPECT_TRUE(error.contains("审计追踪无法写入")) << error.toStdString();

  lab.maxCvPercent = 0;  // out of range: refused before anything is asked or written
  EXPECT_FALSE(ChangeLaboratoryCriteria(results.db(), Administrator("方法验证"), path, lab, &error));
  EXPECT_TRUE(error.contains("max_cv_percent")) << error.toStdString();
  EXPECT_EQ(ReadText(path), saved);
}

}  // namespace
