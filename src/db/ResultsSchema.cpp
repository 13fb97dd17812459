/*
 * Builds the column lists of the seven results tables once and turns them into SQLite declarations
 * and CREATE TABLE statements. buildTables assembles each table's columns in stored order, and
 * ResultsTables caches them in a function-local static; find, key and ResultsTable search that
 * list. createStatement leaves out columns flagged addedByUpgrade unless asked, so a new file gets
 * the creation layout and the upgrade's add steps supply the rest.
 */
#include "db/ResultsSchema.h"

#include <stdexcept>

#include "db/Sqlite.h"

namespace tubalyx {

namespace {

using Kind = ColumnDef::Kind;

// Every name becomes an optional text column; required texts and the key are appended between
// these runs so that each keeps its place in the table.
QList<ColumnDef> textColumns(const QStringList& names) {
  QList<ColumnDef> columns;
  for (const QString& name : names) columns.append({name, Kind::Text});
  return columns;
}

TableDef table(const QString& name, QList<ColumnDef> columns) { return {name, std::move(columns)}; }

QList<TableDef> buildTables() {
  // List order is the table's column order (createStatement emits it as is): here 试剂批号 follows
  // 有效期, and Clini_ID comes last.
  QList<ColumnDef> clini = textColumns({"姓名", "性别", "年龄", "病历号", "科别", "住院号", "床号", "样品批号",
                                        "稀释倍数", "检测项目", "质控品效价", "送检日期", "样品品种", "送检医生",
                                        "试管编号", "有效期"});
  clini.append({"试剂批号", Kind::RequiredText});
  clini += textColumns({"检验员", "平均时间", "实测值", "变异系数", "数据串1", "数据串2", "数据串3", "LisFlag"});
  clini.append({"仪器序列号", Kind::RequiredText});
  clini.append({"DataFilePath", Kind::RequiredText});
  clini += textColumns({"接收者", "接收时间", "样本状态", "诊断", "读数缺失"});
  clini.append({"Clini_ID", Kind::Key});

  QList<ColumnDef> std = textColumns({"检测时间", "检验员"});
  std.append({"试剂批号", Kind::RequiredText});
  std += textColumns({"检测项目", "系数a", "系数b", "系数c", "相关系数", "最小浓度", "最大浓度", "达限值", "仪器温度"});
  std.append({"Std_ID", Kind::Key});

  QList<ColumnDef> reportData =
      textColumns({"SampleName", "SampleLotNo", "Dilu_Conc", "Recovery_%", "OriginConc", "Rep_ID", "Type", "LisFlag",
                   "AssayDate"});
  reportData.append({"Data_ID", Kind::Key});
  // Flagged addedByUpgrade: a creation statement without upgrade columns omits these three, and
  // the upgrade's add steps put them in.
  reportData.append({"D_Type", Kind::Text, true});
  reportData.append({"EndotoxinLimit", Kind::Text, true});
  reportData.append({"LimitUnit", Kind::Text, true});

  QList<ColumnDef> reportHead = textColumns({"检验日期", "检验员", "LysateLotNo", "EndotoxinLotNo", "RegressEqu", "Modify2"});
  reportHead.append({"Rep_ID", Kind::Key});

  QList<ColumnDef> testData = textColumns(
      {"TubeNo", "TubeName", "SampleLotNo", "DiluentFlod", "Endotoxin", "NoName", "Number_1", "DataString", "Test_ID"});
  testData.append({"Data_ID", Kind::Key});

  QList<ColumnDef> testHead =
      textColumns({"检验日期", "检验员", "LysateLotNo", "LysateSens", "EndotoxinLotNo", "BETWaterLotNo", "RoomTemp",
                   "IncubatorTemp", "CollectionInterval", "Wavelength"});
  testHead.append({"DataFilePath", Kind::RequiredText});
  testHead.append({"Test_ID", Kind::Key});

  // FailedLogins and LastFailedLogin (UTC, ISO 8601) keep the login back-off across restarts.
  const QList<ColumnDef> users = {{"UserName", Kind::Text},     {"PassWord", Kind::Text},
                                  {"Rights", Kind::YesNo},      {"ID", Kind::Key},
                                  {"FailedLogins", Kind::Count}, {"LastFailedLogin", Kind::Text}};

  return {table("CliniExamList", clini),      table("CliniExamStd", std),       table("InstruReportData", reportData),
          table("InstruReportHead", reportHead), table("TestDataList", testData), table("TestHeadList", testHead),
          table("UserList", users)};
}

}  // namespace

QString ColumnDef::declaration() const {
  // Texts default to '' so rows written without a column, and rows older than an added
  // column, read and compare as empty rather than NULL.
  static const char* const kTypes[] = {"TEXT DEFAULT ''", "TEXT NOT NULL DEFAULT ''", "INTEGER",
                                       "INTEGER CONSTRAINT PK_TVIPLevel26 PRIMARY KEY AUTOINCREMENT",
                                       "INTEGER NOT NULL DEFAULT 0"};
  // kTypes is indexed by the enum value, so its order must match Kind; for example Kind::Count (4)
  // gives "INTEGER NOT NULL DEFAULT 0".
  return quoteName(name) + " " + kTypes[static_cast<int>(kind)];
}

const ColumnDef* TableDef::find(const QString& column) const {
  for (const ColumnDef& c : columns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

// The first Key column, or an empty string when there is none; each table built here has exactly
// one.
QString TableDef::key() const {
  for (const ColumnDef& c : columns)
    if (c.kind == Kind::Key) return c.name;
  return {};
}

QString TableDef::createStatement(const QString& asName, bool withUpgradeColumns) const {
  QStringList parts;
  for (const ColumnDef& c : columns)
    if (withUpgradeColumns || !c.addedByUpgrade) parts << c.declaration();
  return "CREATE TABLE " + quoteName(asName) + " (" + parts.join(", ") + ")";
}

const QList<TableDef>& ResultsTables() {
  // Built on the first call and kept from then on; C++ initialises a function-local static once,
  // even when the first calls come at the same time.
  static const QList<TableDef> tables = buildTables();
  return tables;
}

const TableDef& ResultsTable(const QString& name) {
  for (const TableDef& t : ResultsTables())
    if (t.name == name) return t;
  // Table names match exactly, unlike column names; an unknown name throws std::logic_error.
  throw std::logic_error("unknown results table " + name.toStdString());
}

}  // namespace tubalyx
