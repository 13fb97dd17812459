/*
 * Checks the upgrade that ResultsDatabase::start() applies to an older results file.
 * buildOlderDatabase writes the old layout and rows straight through Database; the tests then
 * start ResultsDatabase on that file. They check the report's steps, that every column of
 * ResultsTables() exists and that rows survive, with added columns reading as empty text. The
 * tests also check that a second start finds nothing to do and that column checks ignore letter
 * case. A step that fails must leave the older layout and every row as they were; StartError
 * supplies the failure message for that check.
 */
#include <gtest/gtest.h>

#include "StartError.h"
#include "TempDataFolder.h"
#include "db/CliniExamListTable.h"
#include "db/ResultsDatabase.h"
#include "db/ResultsSchema.h"
#include "db/ResultsUpgrades.h"
#include "db/UserTable.h"

using namespace tubalyx;

namespace {

// The layout of an older release: Jet types as declared then (MEMO, BIT), and the columns
// that later releases added still missing.
void buildOlderDatabase(const QString& path) {
  // ReadWriteCreate makes the file at the path that ResultsDatabase opens later. The handle closes
  // when buildOlderDatabase returns.
  Database db(path, Database::Mode::ReadWriteCreate);
  db.exec(
      "CREATE TABLE CliniExamList (姓名 VARCHAR, 性别 VARCHAR, 年龄 VARCHAR, 病历号 VARCHAR, 科别 VARCHAR,"
      " 住院号 VARCHAR, 床号 VARCHAR, 样品批号 VARCHAR, 稀释倍数 VARCHAR, 检测项目 VARCHAR, 质控品效价 VARCHAR,"
      " 送检日期 VARCHAR, 样品品种 VARCHAR, 送检医生 VARCHAR, 试管编号 VARCHAR, 有效期 VARCHAR, 试剂批号 VARCHAR,"
      " 检验员 VARCHAR, 平均时间 VARCHAR, 实测值 VARCHAR, 变异系数 VARCHAR, 数据串1 MEMO, 数据串2 MEMO,"
      " 数据串3 MEMO, Clini_ID INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE CliniExamStd (检测时间 VARCHAR, 检验员 VARCHAR, 试剂批号 VARCHAR, 检测项目 VARCHAR,"
      " 系数a VARCHAR, 系数b VARCHAR, 系数c VARCHAR, 相关系数 VARCHAR, 最小浓度 VARCHAR, 最大浓度 VARCHAR,"
      " 达限值 VARCHAR, 仪器温度 VARCHAR, Std_ID INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE InstruReportData (SampleName VARCHAR, SampleLotNo VARCHAR, Dilu_Conc VARCHAR,"
      " \"Recovery_%\" VARCHAR, OriginConc VARCHAR, Rep_ID VARCHAR, Type VARCHAR,"
      " Data_ID INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE InstruReportHead (检验日期 VARCHAR, 检验员 VARCHAR, LysateLotNo VARCHAR,"
      " EndotoxinLotNo VARCHAR, RegressEqu VARCHAR, Rep_ID INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE TestDataList (TubeNo VARCHAR, TubeName VARCHAR, SampleLotNo VARCHAR, DiluentFlod VARCHAR,"
      " Endotoxin VARCHAR, NoName VARCHAR, Number VARCHAR, DataString VARCHAR, Test_ID VARCHAR,"
      " Data_ID INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE TestHeadList (检验日期 VARCHAR, 检验员 VARCHAR, LysateLotNo VARCHAR, LysateSens VARCHAR,"
      " EndotoxinLotNo VARCHAR, BETWaterLotNo VARCHAR, RoomTemp VARCHAR, IncubatorTemp VARCHAR,"
      " CollectionInterval VARCHAR, Wavelength VARCHAR, Test_ID INTEGER PRIMARY KEY AUTOINCREMENT);"
      "CREATE TABLE UserList (UserName VARCHAR, PassWord VARCHAR, Rights BIT, ID INTEGER PRIMARY KEY AUTOINCREMENT);");
  const QString cliniInsert =
      "INSERT INTO CliniExamList (姓名, 样品批号, 试剂批号, 实测值, 数据串1, 数据串3) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
  db.run(cliniInsert, {"张三", "007", "1705031", "0.25", "12,13,15,80,200", "A1"});
  // QVariant() binds NULL to 试剂批号. After the upgrade this row must read "" there.
  db.run(cliniInsert, {"李四", "S-02", QVariant(), "<10", "", "A2"});  // a lot never filled in
  db.run(cliniInsert, {"王五", "008", "1705031", "3.5", "", "A3"});
  // Rows 1 to 3 were used, so the AUTOINCREMENT counter stands at 3 and the next insert after the
  // upgrade must get id 4.
  db.run("DELETE FROM CliniExamList WHERE 姓名 = '王五'");  // the counter has moved past the last row
  // This curve row must be gone after the upgrade, which records "DELETE FROM CliniExamStd" among
  // its steps.
  db.run("INSERT INTO CliniExamStd (试剂批号, 检测项目, 系数a) VALUES ('00370F', '脂多糖', '1#####')");
  db.run("INSERT INTO InstruReportData (SampleName, \"Recovery_%\") VALUES ('注射液', '98.5')");
  db.run("INSERT INTO InstruReportHead (检验日期) VALUES ('2017-05-03')");
  // The upgrade must copy Number into Number_1 and keep the old column as well.
  db.run("INSERT INTO TestDataList (TubeNo, Number, DataString) VALUES ('01', '0.0050', '1,2,3')");
  db.run("INSERT INTO TestHeadList (检验日期, 检验员) VALUES ('2017-05-03', '刘工')");
  // The single user has Rights BIT 1. After the upgrade its password stays "0123" and failedLogins
  // reads 0.
  db.run("INSERT INTO UserList (UserName, PassWord, Rights) VALUES ('TEVO', '0123', 1)");
}

QStringList columnsOf(Database& db, const QString& table) { return db.columnNames(table); }

}  // namespace

TEST(ResultsUpgrade, OlderDatabaseReachesTheCurrentLayoutWithEveryRowIntact) {
  TempDataFolder folder;
  buildOlderDatabase(folder.paths().resultsDatabase());
  ResultsDatabase results(folder.paths());
  const StartupReport report = results.start();
  EXPECT_FALSE(report.created);
  // upgradeSteps holds a text for each step done; only three of them are checked here.
  EXPECT_TRUE(report.upgradeSteps.contains("DELETE FROM CliniExamStd"));
  EXPECT_TRUE(report.upgradeSteps.contains("InstruReportHead: Modify2 added"));
  EXPECT_TRUE(report.upgradeSteps.contains("CliniExamList: index on 送检日期 added"));
  Database& db = results.db();

  // UserList is checked for its columns only, not with TableConforms.
  for (const TableDef& table : ResultsTables()) {
    for (const ColumnDef& column : table.columns)
      EXPECT_TRUE(db.hasColumn(table.name, column.name)) << (table.name + "." + column.name).toStdString();
    if (table.name != "UserList") {
      EXPECT_TRUE(TableConforms(db, table.name)) << table.name.toStdString();
    }
  }

  const QList<CliniExamListRow> rows = LoadCliniExamList(db);
  // Two rows, 张三 and 李四, because 王五 was deleted before the upgrade.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["姓名"], "张三");
  EXPECT_EQ(rows[0]["样品批号"], "007");
  EXPECT_EQ(rows[0]["数据串1"], "12,13,15,80,200");
  EXPECT_EQ(rows[0]["DataFilePath"], "");
  EXPECT_EQ(rows[1]["试剂批号"], "");  // an empty lot no longer blocks the start
  EXPECT_EQ(rows[1]["实测值"], "<10");

  // Added columns read as empty texts in SQL too, not as NULL.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM CliniExamList WHERE LisFlag = '' AND 诊断 = '' AND 读数缺失 = ''").toInt(), 2);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM CliniExamStd").toInt(), 0);  // old curves must be imported again
  EXPECT_EQ(db.scalar("SELECT Number_1 FROM TestDataList").toString(), "0.0050");
  EXPECT_EQ(db.scalar("SELECT Number FROM TestDataList").toString(), "0.0050");  // the old column stays
  EXPECT_EQ(db.scalar("SELECT \"Recovery_%\" FROM InstruReportData").toString(), "98.5");
  // Samples stored before limits were kept read as samples without one.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM InstruReportData WHERE EndotoxinLimit = '' AND LimitUnit = ''").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT 检验员 FROM TestHeadList").toString(), "刘工");
  EXPECT_EQ(LoadUsers(db).value(0).password, "0123");
  EXPECT_EQ(LoadUsers(db).value(0).failedLogins, 0);  // no wrong password counted yet

  // The counter keeps counting past the deleted row; MEMO columns now keep texts as texts.
  const qint64 id = InsertCliniExamList(db, {{"数据串3", "007"}});
  EXPECT_EQ(id, 4);
  EXPECT_EQ(LoadCliniExamList(db, {{"Clini_ID", "4"}}).value(0)["数据串3"], "007");

  // A second start over the same file must find the layout current and report no step.
  ResultsDatabase again(folder.paths());
  EXPECT_TRUE(again.start().upgradeSteps.isEmpty());
}

// InstruReportData is rebuilt with the added columns spelled in other letter cases. An empty step
// list shows they count as present.
TEST(ResultsUpgrade, ColumnTestsIgnoreLetterCase) {
  TempDataFolder folder;
  {
    // The block ends this ResultsDatabase before the raw Database below opens the same file.
    ResultsDatabase results(folder.paths());
    results.start();
  }
  {
    Database db(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
    db.exec("DROP TABLE InstruReportData;"
            "CREATE TABLE InstruReportData (SampleName TEXT, lisflag TEXT, ASSAYDATE TEXT, d_type TEXT,"
            " endotoxinlimit TEXT, LIMITUNIT TEXT, Data_ID INTEGER PRIMARY KEY AUTOINCREMENT)");
  }
  ResultsDatabase results(folder.paths());
  EXPECT_TRUE(results.start().upgradeSteps.isEmpty());
}

// The leftover CliniExamList__rebuild table blocks the rebuild. start() must throw
// DatabaseOpenError with "升级失败" in its text.
TEST(ResultsUpgrade, FailureHalfWayLeavesTheOlderLayoutAndRows) {
  TempDataFolder folder;
  buildOlderDatabase(folder.paths().resultsDatabase());
  {
    // A leftover with the rebuild's working name makes the type step fail after the columns
    // have already been added.
    Database db(folder.paths().resultsDatabase(), Database::Mode::ReadWrite);
    db.exec("CREATE TABLE CliniExamList__rebuild (x TEXT)");
  }
  // The columns are taken after the leftover table exists but before any upgrade step.
  Database before(folder.paths().resultsDatabase(), Database::Mode::ReadOnly);
  const QStringList columnsBefore = columnsOf(before, "CliniExamList");

  ResultsDatabase results(folder.paths());
  EXPECT_TRUE(StartError(results).contains("升级失败"));
  Database after(folder.paths().resultsDatabase(), Database::Mode::ReadOnly);
  EXPECT_EQ(columnsOf(after, "CliniExamList"), columnsBefore);
  // The curve row is still there, so the earlier DELETE step was undone too. The missing D_Type
  // shows that added columns were undone as well.
  EXPECT_EQ(after.scalar("SELECT count(*) FROM CliniExamStd").toInt(), 1);
  EXPECT_EQ(after.scalar("SELECT count(*) FROM CliniExamList").toInt(), 2);
  EXPECT_FALSE(after.hasColumn("InstruReportData", "D_Type"));
}
