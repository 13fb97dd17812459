#include "db/ResultsUpgrades.h"

#include "db/AuditQuery.h"
#include "db/AuditTrail.h"
#include "db/ClinicalReportQueries.h"
#include "db/LogHeadTable.h"
#include "db/QcPointNotesTable.h"
#include "db/DeletedResultsTable.h"
#include "db/ResultsSchema.h"
#include "db/RunVerdictTable.h"
#include "db/RunWarningTable.h"

namespace tubalyx {

namespace {

using Kind = ColumnDef::Kind;

struct StoredColumn {
  QString name;
  QString type;
  bool notNull = false;
  bool primaryKey = false;
};

QList<StoredColumn> storedColumns(Database& db, const QString& table) {
  QList<StoredColumn> columns;
  Statement info = db.prepare("PRAGMA table_info(" + quoteName(table) + ")");
  while (info.step()) columns.append({info.text(1), info.text(2).toUpper(), info.int64(3) != 0, info.int64(5) != 0});
  return columns;
}

// SQLite's own affinity rule: INT first, then CHAR/CLOB/TEXT.
bool hasTextAffinity(const QString& type) {
  // For example "VARCHAR(50)" is text, "BIGINT" is not, and "BLOB" or an empty type is not text
  // either.
  return !type.contains("INT") && (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
}

Kind kindOf(const TableDef& def, const QString& column) {
  const ColumnDef* known = def.find(column);
  return known ? known->kind : Kind::Text;  // columns of older layouts that stay are texts
}

// Yes/no and count columns pass whatever their stored type, so they never cause a rebuild; a key
// must be declared exactly INTEGER PRIMARY KEY to be the rowid.
bool columnConforms(const StoredColumn& stored, Kind kind) {
  switch (kind) {
    case Kind::Key: return stored.primaryKey && stored.type == "INTEGER";
    case Kind::YesNo:
    case Kind::Count: return true;
    case Kind::RequiredText: return hasTextAffinity(stored.type) && stored.notNull;
    case Kind::Text: return hasTextAffinity(stored.type);
  }
  return true;
}

void addColumn(Database& db, const QString& table, const QString& column) {
  const ColumnDef* def = ResultsTable(table).find(column);
  db.exec("ALTER TABLE " + quoteName(table) + " ADD COLUMN " + def->declaration());
}

// One step of the first group: when `table` lacks `marker`, add `columns`, fill `marker` from
// `copyFrom` when the table has that older column, and run `followUp`.
struct AddStep {
  QString table;
  QString marker;
  QStringList columns;
  QString followUp = {};
  QString copyFrom = {};
};

const QList<AddStep>& addSteps() {
  static const QList<AddStep> steps = {
      {"InstruReportData", "D_Type", {"D_Type"}, {}},
      {"InstruReportData", "LisFlag", {"LisFlag"}, {}},
      {"InstruReportData", "AssayDate", {"AssayDate"}, {}},
      // Curves of the layout before DataFilePath cannot be read by this release: they are
      // removed and must be imported again.
      {"CliniExamList", "DataFilePath", {"DataFilePath"}, "DELETE FROM CliniExamStd"},
      {"CliniExamList", "LisFlag", {"LisFlag"}, {}},
      {"CliniExamList", "接收者", {"接收者", "接收时间", "样本状态"}, {}},
      {"CliniExamList", "诊断", {"诊断"}, {}},
      {"TestDataList", "Number_1", {"Number_1"}, {}, "Number"},
      {"CliniExamList", "仪器序列号", {"仪器序列号"}, {}},
      {"TestHeadList", "DataFilePath", {"DataFilePath"}, {}},
      // Rows stored before it read as measured without loss (an older note stays in 样本状态).
      {"CliniExamList", "读数缺失", {"读数缺失"}, {}},
      // Users of older files start with no wrong passwords counted.
      {"UserList", "FailedLogins", {"FailedLogins", "LastFailedLogin"}, {}},
      // Rows stored before it read as samples without a limit.
      {"InstruReportData", "EndotoxinLimit", {"EndotoxinLimit", "LimitUnit"}, {}},
  };
  return steps;
}

void runAddSteps(Database& db, QStringList& done) {
  for (const AddStep& step : addSteps()) {
    // The marker's presence shows the step already ran. The other columns are added only if
    // missing, so a partly extended table still ends complete. Example: TestDataList without
    // Number_1 but with Number gets Number_1, which is then filled from Number.
    if (db.hasColumn(step.table, step.marker)) continue;
    for (const QString& column : step.columns) {
      if (!db.hasColumn(step.table, column)) addColumn(db, step.table, column);
    }
    done << step.table + ": " + step.columns.join(", ") + " added";
    if (!step.copyFrom.isEmpty() && db.hasColumn(step.table, step.copyFrom)) {
      db.exec("UPDATE " + quoteName(step.table) + " SET " + quoteName(step.marker) + " = " + quoteName(step.copyFrom));
      done << step.table + ": " + step.marker + " filled from " + step.copyFrom;
    }
    if (!step.followUp.isEmpty()) {
      db.exec(step.followUp);
      done << step.followUp;
    }
  }
}

void rebuildUnlessConforming(Database& db, const QString& table, const QString& column, QStringList& done) {
  if (TableConforms(db, table, column)) return;
  RebuildTable(db, table);
  done << table + ": rebuilt with current column types";
}

// The 试剂批号 checks run at every start. The four-table rebuild runs only while InstruReportHead
// lacks Modify2, and adding Modify2 last marks it done for later starts.
void runTypeSteps(Database& db, QStringList& done) {
  rebuildUnlessConforming(db, "CliniExamList", "试剂批号", done);
  rebuildUnlessConforming(db, "CliniExamStd", "试剂批号", done);
  if (db.hasColumn("InstruReportHead", "Modify2")) return;
  for (const QString table : {"CliniExamList", "CliniExamStd", "TestDataList", "TestHeadList"})
    rebuildUnlessConforming(db, table, {}, done);
  addColumn(db, "InstruReportHead", "Modify2");
  done << "InstruReportHead: Modify2 added";
}

// Indexes the queries of the analysis and report windows need. "IF NOT EXISTS" keeps each
// step idempotent; the name tells whether a database already has it.
struct IndexStep {
  QString name;
  QString table;
  QString column;
};

const QList<IndexStep>& indexSteps() {
  static const QList<IndexStep> steps = {
      // The test-time list and the selection of one run.
      {"CliniExamList_送检日期", "CliniExamList", "送检日期"},
  };
  return steps;
}

void runIndexSteps(Database& db, QStringList& done) {
  for (const IndexStep& step : indexSteps()) {
    // An index already named in sqlite_master skips the step without a line.
    if (db.scalar("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", {step.name}).isValid()) continue;
    db.exec("CREATE INDEX IF NOT EXISTS " + quoteName(step.name) + " ON " + quoteName(step.table) + " (" +
            quoteName(step.column) + ")");
    done << step.table + ": index on " + step.column + " added";
  }
}

QVariant counterOf(Database& db, const QString& table) {
  if (!db.hasTable("sqlite_sequence")) return {};
  return db.scalar("SELECT seq FROM sqlite_sequence WHERE name = ?1", {table});
}

void restoreCounter(Database& db, const QString& table, const QVariant& seq) {
  if (!seq.isValid()) return;
  // The seq < ?1 condition only raises the counter: when the copied rows pushed it higher, that
  // value stays, so new keys never reuse ones handed out before the rebuild.
  db.run("UPDATE sqlite_sequence SET seq = ?1 WHERE name = ?2 AND seq < ?1", {seq, table});
}

// After the rebuilds, which drop a table's indexes with the table.
void runReportIndexStep(Database& db, QStringList& done) {
  if (CreateReportIndexes(db)) done << "CliniExamList: report indexes added";
}

}  // namespace

bool TableConforms(Database& db, const QString& table, const QString& column) {
  const TableDef& def = ResultsTable(table);
  for (const StoredColumn& stored : storedColumns(db, table)) {
    if (!column.isEmpty() && stored.name.compare(column, Qt::CaseInsensitive) != 0) continue;
    if (!columnConforms(stored, kindOf(def, stored.name))) return false;
  }
  return true;
}

// Each stored column keeps its name and position but gets the declaration of its current kind;
// columns unknown to the schema become optional texts. Required texts go through COALESCE because
// the new NOT NULL declaration would reject NULLs of older layouts.
void RebuildTable(Database& db, const QString& table) {
  const TableDef& def = ResultsTable(table);
  const QString temporary = table + "__rebuild";
  QStringList declarations, names, sources;
  for (const StoredColumn& stored : storedColumns(db, table)) {
    const Kind kind = kindOf(def, stored.name);
    declarations << ColumnDef{stored.name, kind}.declaration();
    names << quoteName(stored.name);
    sources << (kind == Kind::RequiredText ? "COALESCE(" + quoteName(stored.name) + ", '')" : quoteName(stored.name));
  }
  // Read before the drop, which discards the table's counter.
  const QVariant seq = counterOf(db, table);
  db.exec("CREATE TABLE " + quoteName(temporary) + " (" + declarations.join(", ") + ")");
  db.exec("INSERT INTO " + quoteName(temporary) + " (" + names.join(",") + ") SELECT " + sources.join(",") +
          " FROM " + quoteName(table));
  db.exec("DROP TABLE " + quoteName(table));
  db.exec("ALTER TABLE " + quoteName(temporary) + " RENAME TO " + quoteName(table));
  restoreCounter(db, table, seq);
}

// Columns are added before the type checks inspect them, and the report indexes come after the
// rebuilds that would drop them.
QStringList UpgradeResultsDatabase(Database& db) {
  QStringList done;
  runAddSteps(db, done);
  runTypeSteps(db, done);
  runIndexSteps(db, done);
  runReportIndexStep(db, done);
  // Each creator returns false when its table or column already exists, so only real changes
  // produce a line.
  if (CreateRunVerdictTable(db)) done << "RunVerdicts: table added";
  if (AddStoreReasonColumn(db)) done << "RunVerdicts: StoreReason added";
  if (CreateAuditTrailTable(db)) done << "AuditTrail: table added";
  if (CreateAuditFilterIndexes(db)) done << "AuditTrail: filter indexes added";
  if (CreateLogHeadTable(db)) done << "LogHead: table added";
  if (CreateDeletedResultsTable(db)) done << "DeletedResults: table added";
  if (CreateQcPointNotesTable(db)) done << "QcPointNotes: table added";
  if (CreateRunWarningTable(db)) done << "RunWarnings: table added";
  return done;
}

}  // namespace tubalyx
