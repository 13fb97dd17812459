/*
 * Builds the report and quality-control queries on CliniExamList. Conditions collects WHERE parts
 * and their bound values, numbering each placeholder as its value is added. readRows and
 * readColumn run the statement and turn the result into column-to-text maps or a list of texts.
 * Prefix matches use a half-open range so that an index can serve them, and containment matches
 * escape LIKE's wildcards.
 */
#include "db/ClinicalReportQueries.h"

#include "db/MissingReadings.h"

namespace tubalyx {

namespace {

// Each row carries 样品批号 twice: once as 标本编号 and once under its own name.
const QString kSelectAll = QStringLiteral("SELECT 样品批号 AS 标本编号, * FROM CliniExamList");
const QString kPositiveControlName = QStringLiteral("质控阳性");

// Collects the conditions and their bound values of one statement.
class Conditions {
 public:
  void prefix(const QString& column, const QString& value) {
    // An empty value adds no condition, so an empty filter field matches every row.
    if (value.isEmpty()) return;
    const QString upper = PrefixUpperBound(value);
    if (upper.isEmpty()) {  // no text sorts after this prefix's last letter: only the lower bound
      add(quoteName(column) + " >= ?" + next(value));
      return;
    }
    add(quoteName(column) + " >= ?" + next(value) + " AND " + quoteName(column) + " < ?" + next(upper));
  }
  void equal(const QString& column, const QString& value) { add(quoteName(column) + " = ?" + next(value)); }
  // Rows with a result: a sample to be measured again has no value to plot or count.
  void reportable() { add("IFNULL(" + quoteName(kReadingsMissingColumn) + ", '') <> ?" + next(kRetestNote)); }
  void contains(const QString& column, const QString& value) {
    add(quoteName(column) + " LIKE ?" + next("%" + EscapeLike(value) + "%") + " ESCAPE '\\'");
  }
  QString where() const { return parts_.isEmpty() ? QString() : " WHERE " + parts_.join(" AND "); }
  const QVariantList& values() const { return values_; }

 private:
  // The smallest text greater than every text that begins with `prefix` (UTF-8 byte order is
  // code-point order): the prefix with its last letter moved one on.
  static QString PrefixUpperBound(const QString& prefix) {
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty() && points.last() >= 0x10FFFF) points.removeLast();
    if (points.isEmpty()) return {};
    uint& last = points.last();
    // For example, "2024-05" gives "2024-06", and every text beginning "2024-05" lies from
    // "2024-05" up to but not including it. 0xD7FF jumps to 0xE000 to pass over the surrogate
    // range.
    last = (last == 0xD7FF) ? 0xE000 : last + 1;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
  }
  void add(const QString& part) { parts_ << part; }
  QString next(const QString& value) {
    values_ << value;
    // The value's 1-based position is its placeholder number.
    return QString::number(values_.size());
  }
  QStringList parts_;
  QVariantList values_;
};

QList<CliniExamListRow> readRows(Database& db, const QString& sql, const QVariantList& values) {
  Statement query = db.prepare(sql);
  query.bindAll(values);
  QStringList names;
  // The names are read once, before stepping, and reused for every row.
  for (int i = 0; i < query.columnCount(); ++i) names << query.columnName(i);
  QList<CliniExamListRow> rows;
  while (query.step()) {
    CliniExamListRow row;
    for (int i = 0; i < names.size(); ++i) row.insert(names[i], query.text(i));
    rows.append(row);
  }
  return rows;
}

QStringList readColumn(Database& db, const QString& sql, const QVariantList& values = {}) {
  Statement query = db.prepare(sql);
  query.bindAll(values);
  QStringList texts;
  while (query.step()) texts << query.text(0);
  return texts;
}

QString orderClause(ReportOrder order) {
  switch (order) {
    case ReportOrder::NewestFirst: return " ORDER BY Clini_ID DESC";
    case ReportOrder::OldestFirst: return " ORDER BY Clini_ID";
    // Stored adds no ORDER BY, so the rows come in whatever order the engine returns them.
    case ReportOrder::Stored: return {};
  }
  return {};
}

}  // namespace

QString EscapeLike(const QString& text) {
  QString escaped = text;
  // Backslashes are doubled first, so the backslashes added before % and _ are not doubled again:
  // "10%_x" becomes "10\%\_x", and contains() then binds "%10\%\_x%".
  escaped.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
  return escaped;
}

QList<CliniExamListRow> SelectReportRows(Database& db, const ReportFilter& filter, ReportOrder order) {
  Conditions where;
  where.prefix("送检日期", filter.testTime);
  where.prefix("检验员", filter.examiner);
  where.prefix("检测项目", filter.item);
  // The lot is matched exactly, and only when it is given.
  if (!filter.lot.isEmpty()) where.equal("试剂批号", filter.lot);
  return readRows(db, kSelectAll + where.where() + orderClause(order), where.values());
}

QList<CliniExamListRow> SelectRowsByName(Database& db, const QString& namePart) {
  Conditions where;
  where.contains("姓名", namePart);
  // An empty name part binds "%%", which matches every name that is not NULL.
  return readRows(db, kSelectAll + where.where(), where.values());
}

qint64 CountCliniExamList(Database& db) { return db.scalar("SELECT COUNT(*) FROM CliniExamList").toLongLong(); }

QStringList DistinctTestTimes(Database& db) {
  QStringList times;
  // DISTINCT works on the stored text, and trimming can then make two entries equal; the repeat is
  // dropped and the first is kept, in descending order of the untrimmed text.
  for (const QString& time : readColumn(db, "SELECT DISTINCT 送检日期 FROM CliniExamList ORDER BY 送检日期 DESC")) {
    const QString trimmed = time.trimmed();
    if (!trimmed.isEmpty() && !times.contains(trimmed)) times << trimmed;
  }
  return times;
}

QStringList DistinctReportValues(Database& db, const QString& column) {
  // Only these two columns are allowed, because the name is pasted into the statement.
  if (column != "检验员" && column != "检测项目") throw SqliteError("no report list for column " + column, SQLITE_ERROR);
  QStringList values;
  // There is no ORDER BY, so the values come in the engine's order.
  for (const QString& value : readColumn(db, "SELECT DISTINCT " + quoteName(column) + " FROM CliniExamList"))
    if (!value.isEmpty()) values << value;
  return values;
}

QList<CliniExamListRow> SelectItemRows(Database& db, const QString& item) {
  Conditions where;
  where.contains("检测项目", item);
  where.reportable();
  // reportable() wraps the column in IFNULL so that rows with NULL there are kept; a plain
  // comparison with NULL would drop them.
  return readRows(db, kSelectAll + where.where() + " ORDER BY 送检日期 DESC", where.values());
}

QList<CliniExamListRow> SelectItemRowsFrom(Database& db, const QString& item, const QString& datePrefix) {
  Conditions where;
  where.contains("检测项目", item);
  where.prefix("送检日期", datePrefix);
  where.reportable();
  return readRows(db, kSelectAll + where.where() + " ORDER BY Clini_ID", where.values());
}

QList<CliniExamListRow> SelectQualityControlRows(Database& db, const QString& item, const QString& datePrefix,
                                                 const QString& lot) {
  Conditions where;
  where.equal("试剂批号", lot);
  where.prefix("送检日期", datePrefix);
  where.contains("检测项目", item);
  where.contains("姓名", kPositiveControlName);
  where.reportable();
  // The lot is compared even when empty, so an empty lot selects only rows with an empty 试剂批号. An
  // equal lot with a test-time range is the shape the CliniExamList_LotTestTime index serves.
  return readRows(db, kSelectAll + where.where() + " ORDER BY Clini_ID", where.values());
}

bool CreateReportIndexes(Database& db) {
  struct Index {
    const char* name;
    const char* columns;
  };
  static const Index kIndexes[] = {
      {"CliniExamList_Examiner", "\"检验员\", \"送检日期\""},
      {"CliniExamList_LotTestTime", "\"试剂批号\", \"送检日期\""},
  };
  bool created = false;
  for (const Index& index : kIndexes) {
    // Indexes are looked up by name only, so one already present under that name is kept whatever
    // its columns.
    if (db.scalar("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", {index.name}).isValid()) continue;
    db.exec(QString("CREATE INDEX %1 ON CliniExamList (%2)").arg(index.name, index.columns));
    created = true;
  }
  // True when at least one index was created.
  return created;
}

}  // namespace tubalyx
