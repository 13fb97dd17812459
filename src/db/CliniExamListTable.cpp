/*
 * Reads and writes CliniExamList rows as maps from column name to text. Each column name is
 * checked against the schema's table definition before it enters a statement, and each value is
 * bound as a numbered parameter. whereClause turns filters into a WHERE clause plus its values,
 * and both the row loader and the id loader use it; inserts and updates build their column lists
 * from checked names in the same way.
 */
#include "db/CliniExamListTable.h"

#include "db/ResultsSchema.h"

namespace tubalyx {

namespace {

const TableDef& cliniTable() { return ResultsTable("CliniExamList"); }

// Column names come from code, never from users, but an unknown one is refused rather than
// pasted into the statement.
QString checkedColumn(const QString& column) {
  // The quoted name is def->name, the schema's own spelling, not the caller's text.
  const ColumnDef* def = cliniTable().find(column);
  if (!def) throw SqliteError("CliniExamList has no column " + column, SQLITE_ERROR);
  return quoteName(def->name);
}

// For example, a count of 3 gives "?1,?2,?3", and 0 gives an empty text.
QString placeholders(int count) {
  QStringList marks;
  for (int i = 1; i <= count; ++i) marks << QString("?%1").arg(i);
  return marks.join(",");
}

CliniExamListRow rowOf(const Statement& query) {
  CliniExamListRow row;
  // Names come from the statement, so with SELECT * each row holds every column as text, Clini_ID
  // included.
  for (int i = 0; i < query.columnCount(); ++i) row.insert(query.columnName(i), query.text(i));
  return row;
}

}  // namespace

QStringList CliniExamListColumns() {
  QStringList names;
  // The key column is left out so that the engine assigns Clini_ID on insert.
  for (const ColumnDef& c : cliniTable().columns)
    if (c.kind != ColumnDef::Kind::Key) names << c.name;
  return names;
}

qint64 InsertCliniExamList(Database& db, const CliniExamListRow& row) {
  // Every key is checked first, so an unknown column throws before anything is written; after
  // that, every non-key column is bound, whether named or not.
  for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) checkedColumn(*it);
  const QStringList columns = CliniExamListColumns();
  QStringList quoted;
  QVariantList values;
  for (const QString& column : columns) {
    quoted << quoteName(column);
    // A column the row does not name is stored as an empty text rather than NULL.
    values << row.value(column, QStringLiteral(""));
  }
  db.run("INSERT INTO CliniExamList (" + quoted.join(",") + ") VALUES (" + placeholders(columns.size()) + ")", values);
  return db.lastInsertId();
}

namespace {

// The WHERE clause of the filters with their values, numbered from ?1.
QString whereClause(const QList<CliniExamListFilter>& filters, QVariantList& values) {
  using Match = CliniExamListFilter::Match;
  QStringList conditions;
  for (const CliniExamListFilter& f : filters) {
    const QString column = checkedColumn(f.column);
    // Placeholder numbers follow the size of values, so numbering continues across filters.
    const QString value = QString("?%1").arg(values.size() + 1);
    values << f.value;
    if (f.match == Match::Prefix) {
      // The range lets an index find the rows; the substring comparison makes the match exact.
      // No text stored here holds the last code point, so value + it bounds every extension.
      const QString upper = QString("?%1").arg(values.size() + 1);
      // For example, a first Prefix filter "20" binds ?1 "20", ?2 "20" followed by U+10FFFF, and
      // ?3 2, and the next filter starts at ?4. The length counts code points, matching substr's
      // character count.
      const QString length = QString("?%1").arg(values.size() + 2);
      values << f.value + QString::fromUcs4(U"\U0010FFFF") << qint64(f.value.toUcs4().size());
      conditions << "(" + column + " >= " + value + " AND " + column + " < " + upper + " AND substr(" + column +
                        ", 1, " + length + ") = " + value + ")";
    } else {
      // Like binds the value as given, so "%" and "_" in it act as wildcards.
      conditions << column + (f.match == Match::Like ? " LIKE " : " = ") + value;
    }
  }
  // With no filters this is an empty text, so every row is read.
  return conditions.isEmpty() ? QString() : " WHERE " + conditions.join(" AND ");
}

}  // namespace

QList<CliniExamListRow> LoadCliniExamList(Database& db, const QList<CliniExamListFilter>& filters) {
  QVariantList values;
  Statement query = db.prepare("SELECT * FROM CliniExamList" + whereClause(filters, values) + " ORDER BY Clini_ID");
  query.bindAll(values);
  QList<CliniExamListRow> rows;
  while (query.step()) rows.append(rowOf(query));
  return rows;
}

QList<CliniExamListRow> LoadCliniExamListOfFiles(Database& db, const QStringList& storedPaths) {
  constexpr int kPathsPerQuery = 500;  // below the engine's 999 bound parameters
  QList<CliniExamListRow> rows;
  // For example, 1200 paths run as queries of 500, 500 and 200. Rows come in Clini_ID order within
  // each query, one query after another, and an empty list runs no query.
  for (qsizetype from = 0; from < storedPaths.size(); from += kPathsPerQuery) {
    const QStringList paths = storedPaths.mid(from, kPathsPerQuery);
    Statement query = db.prepare("SELECT * FROM CliniExamList WHERE DataFilePath IN (" + placeholders(paths.size()) +
                                 ") ORDER BY Clini_ID");
    query.bindAll(QVariantList(paths.cbegin(), paths.cend()));
    while (query.step()) rows.append(rowOf(query));
  }
  return rows;
}

QList<qint64> LoadCliniExamIds(Database& db, const QList<CliniExamListFilter>& filters, bool newestFirst) {
  QVariantList values;
  Statement query = db.prepare("SELECT Clini_ID FROM CliniExamList" + whereClause(filters, values) +
                               (newestFirst ? " ORDER BY Clini_ID DESC" : " ORDER BY Clini_ID"));
  query.bindAll(values);
  QList<qint64> ids;
  while (query.step()) ids.append(query.int64(0));
  return ids;
}

// Each recursive step takes the largest time strictly below the previous one, so the times come
// out distinct and descending. Past the smallest time the step gives NULL and the recursion stops;
// the empty text is dropped at the end, and an empty table yields nothing.
QStringList LoadCliniExamTestTimes(Database& db) {
  // Steps from each test time to the next smaller one through the index on 送检日期: one seek
  // per run instead of a pass over every result.
  Statement query = db.prepare(
      "WITH RECURSIVE times(t) AS (SELECT MAX(\"送检日期\") FROM CliniExamList UNION ALL "
      "SELECT (SELECT MAX(\"送检日期\") FROM CliniExamList WHERE \"送检日期\" < times.t) FROM times "
      "WHERE times.t IS NOT NULL) "
      "SELECT t FROM times WHERE t IS NOT NULL AND t <> ''");
  QStringList times;
  while (query.step()) times << query.text(0);
  return times;
}

bool UpdateCliniExamList(Database& db, qint64 cliniId, const CliniExamListRow& values) {
  // An empty map would give an UPDATE with nothing to set, so it returns false without running a
  // statement.
  if (values.isEmpty()) return false;
  QStringList assignments;
  QVariantList params;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    // Assignments and values are numbered together, and the id takes the last number: {A:"x",
    // B:"y"} gives "A = ?1, B = ?2 WHERE Clini_ID = ?3".
    assignments << checkedColumn(it.key()) + QString(" = ?%1").arg(params.size() + 1);
    params << it.value();
  }
  params << cliniId;
  return db.run("UPDATE CliniExamList SET " + assignments.join(", ") +
                    QString(" WHERE Clini_ID = ?%1").arg(params.size()),
                params) > 0;
}

bool DeleteCliniExamList(Database& db, qint64 cliniId) {
  // True only when a row with that id existed and was removed.
  return db.run("DELETE FROM CliniExamList WHERE Clini_ID = ?1", {cliniId}) > 0;
}

}  // namespace tubalyx
