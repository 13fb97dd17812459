/*
 * Checks ChangeSiteSettings, which writes an edited settings file and its audit rows as one
 * change. Each changed line gives one row, whose action and key depend on what that line decides.
 * A factor change needs a reason, and a failure at any step leaves both the file and the trail as
 * they were. The fixture writes the starting lines into a temporary folder that has a started
 * results database. StoredAuditRows reads the rows back as text joined by " | ".
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "QtPrinters.h"
#include "StoredAuditRows.h"
#include "TempDataFolder.h"
#include "clinical/SiteSettingsChange.h"
#include "clinical/SiteSettingsFile.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

class SiteSettingsChangeTest : public ::testing::Test {
 protected:
  SiteSettingsChangeTest() {
    database.start();
    before.lines = {"医院", "1", "1.1", "RVD-32-0001", "A0100", "0.9@RVD-0001主机", "1.05@RVD-0002副机", "", ""};
    EXPECT_TRUE(WriteSiteSettings(before, path()));
  }
  QString path() const { return folder.paths().settingsFile(); }
  Database& db() { return database.db(); }
  SiteSettings onDisk() const {
    SiteSettings read;
    ReadSiteSettings(read, path());
    return read;
  }
  // Every change comes from the same user at a fixed time on a fixed host; only the reason varies.
  AuditActor actor(const QString& reason) const {
    return {"管理员", reason, QDateTime(QDate(2026, 12, 13), QTime(9, 30)), "lab-pc"};
  }

  TempDataFolder folder;
  ResultsDatabase database{folder.paths()};
  SiteSettings before;
};

TEST_F(SiteSettingsChangeTest, EachChangedSettingIsRecordedUnderWhatItDecides) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, QString>> changes;  // line index, new text
    QString reason;
    QStringList rows;
  };
  // A factor row's key names the instrument as it is after the change, so in the service edit both
  // rows follow the new number. A linked instrument is keyed by the name after @. A unit name
  // needs no reason, and the remembered batch code writes no row.
  const Case cases[] = {
      {"unit name, no reason needed", {{0, "市一院"}}, "",
       {"修改系统设置 | HospitalName.txt | HospitalName.txt | 第1行 单位名称 | 医院 | 市一院 | "}},
      {"glucan factor under the instrument", {{1, "1.2"}}, "质控校准",
       {"修改校准系数 | HospitalName.txt | 仪器 RVD-32-0001 | 第2行 真菌校准系数 | 1 | 1.2 | 质控校准"}},
      {"service edit: factor and identity", {{1, "1.3"}, {3, "RVD-64-0002"}}, "更换仪器",
       {"修改校准系数 | HospitalName.txt | 仪器 RVD-64-0002 | 第2行 真菌校准系数 | 1 | 1.3 | 更换仪器",
        "修改系统设置 | HospitalName.txt | HospitalName.txt | 第4行 仪器编号 | RVD-32-0001 | RVD-64-0002 | 更换仪器"}},
      {"factor of a linked instrument", {{5, "1.08@RVD-0001主机"}}, "质控校准",
       {"修改校准系数 | HospitalName.txt | 仪器 RVD-0001主机 | 第6行 仪器1校准系数 | 0.9@RVD-0001主机 | "
        "1.08@RVD-0001主机 | 质控校准"}},
      {"criteria set in force", {{8, "laboratory"}}, "采用实验室标准",
       {"修改系统设置 | HospitalName.txt | HospitalName.txt | 第9行 判定标准 |  | laboratory | 采用实验室标准"}},
      {"remembered batch code: no row", {{4, "B0200"}}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder and database, so rows from earlier cases never appear in
    // c.rows.
    TempDataFolder own;
    ResultsDatabase results{own.paths()};
    results.start();
    const QString file = own.paths().settingsFile();
    ASSERT_TRUE(WriteSiteSettings(before, file));
    SiteSettings after = before;
    // Line indexes here start at 0, while the audit rows count lines from 1.
    for (const auto& [line, text] : c.changes) after.lines[size_t(line)] = text;
    QString error;
    ASSERT_TRUE(ChangeSiteSettings(results.db(), actor(c.reason), before, after, file, &error)) << error.toStdString();
    EXPECT_EQ(StoredAuditRows(results.db()), c.rows);
    SiteSettings read;
    ReadSiteSettings(read, file);
    EXPECT_EQ(read.lines, after.lines);
  }
}

// Nothing is written, neither the file nor a row, when the change cannot be recorded whole.
TEST_F(SiteSettingsChangeTest, AChangeThatCannotBeRecordedWholeLeavesFileAndTrailAsTheyWere) {
  SiteSettings after = before;
  after.lines[1] = "1.2";
  QString error;
  // A factor change without a reason is refused before anything is written.
  EXPECT_FALSE(ChangeSiteSettings(db(), actor(""), before, after, path(), &error));
  EXPECT_TRUE(error.contains("须说明原因")) << error.toStdString();
  EXPECT_EQ(onDisk().lines, before.lines);

  // The audit insert is made to fail through the trigger dropped below; the file on disk must
  // still read as before.
  BreakAuditTrail(db());
  EXPECT_FALSE(ChangeSiteSettings(db(), actor("质控校准"), before, after, path(), &error));
  EXPECT_TRUE(error.contains("审计追踪无法写入")) << error.toStdString();
  EXPECT_EQ(onDisk().lines, before.lines);
  db().exec("DROP TRIGGER temp.FailAudit");

  // The file cannot be written (its folder is gone): the rows roll back with it.
  const QString nowhere = folder.file("gone/HospitalName.txt");
  EXPECT_FALSE(ChangeSiteSettings(db(), actor("质控校准"), before, after, nowhere, &error));
  EXPECT_FALSE(QFile::exists(nowhere));
  EXPECT_EQ(onDisk().lines, before.lines);
  // None of the three refused attempts left a row behind.
  EXPECT_TRUE(StoredAuditRows(db()).isEmpty());
}

}  // namespace
