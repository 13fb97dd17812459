#include "db/AuditQuery.h"

#include <QStringList>
#include <QVariantList>

namespace tubalyx {

namespace {

const char* const kColumns =
    "SELECT Sequence, AtUtc, UserName, Workstation, Action, TableName, RecordKey, Field, OldValue, NewValue, Reason"
    " FROM AuditTrail";

// The stored form "2026-12-13T02:30:00.000Z" read field by field: a wide filter reads thousands
// of rows, and the general ISO parser costs more than the rest of a row together.
QDateTime ParseAuditTime(const QString& text) {
  static const QString shape = QStringLiteral("dddd-dd-ddTdd:dd:dd.dddZ");
  bool fits = text.size() == shape.size();
  for (qsizetype i = 0; fits && i < text.size(); ++i)
    fits = shape[i] == 'd' ? text[i].isDigit() : text[i] == shape[i];
  if (!fits) return QDateTime::fromString(text, Qt::ISODateWithMs);
  auto number = [&text](qsizetype from, qsizetype length) { return QStringView(text).mid(from, length).toInt(); };
  return QDateTime(QDate(number(0, 4), number(5, 2), number(8, 2)),
                   QTime(number(11, 2), number(14, 2), number(17, 2), number(20, 3)), Qt::UTC);
}

AuditRecord ReadRecord(const Statement& q) {
  AuditRecord r;
  r.sequence = q.int64(0);
  QDateTime at = ParseAuditTime(q.text(1));
  r.entry = {at.toUTC(), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6), q.text(7), q.text(8), q.text(9), q.text(10)};
  return r;
}

std::vector<AuditRecord> ReadAll(Statement& q) {
  std::vector<AuditRecord> records;
  while (q.step()) records.push_back(ReadRecord(q));
  return records;
}

// The LIKE pattern for a part of a key, with the key's own % and _ taken literally.
QString ContainsPattern(QString text) {
  text.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
  return '%' + text + '%';
}

struct SelectText {
  QString sql;
  QVariantList values;
};

SelectText AuditSelect(const AuditFilter& filter) {
  QStringList where;
  QVariantList values;
  auto add = [&](const QString& condition, const QVariant& value) {
    values << value;
    where << condition.arg(values.size());
  };
  if (filter.from.isValid()) add("AtUtc >= ?%1", AuditTimeText(filter.from));
  if (filter.to.isValid()) add("AtUtc < ?%1", AuditTimeText(filter.to));
  if (!filter.user.isEmpty()) add("UserName = ?%1", filter.user);
  if (!filter.action.isEmpty()) add("Action = ?%1", filter.action);
  if (!filter.recordText.isEmpty()) add("RecordKey LIKE ?%1 ESCAPE '\\'", ContainsPattern(filter.recordText));
  QString sql = kColumns;
  if (!where.isEmpty()) sql += " WHERE " + where.join(" AND ");
  // Time order is the order of the indexes on (AtUtc), (UserName, AtUtc) and (Action, AtUtc), whose
  // entries end in the sequence number: the newest rows come straight off the index, without
  // sorting every row of a wide filter first.
  sql += QString(" ORDER BY AtUtc DESC, Sequence DESC LIMIT %1").arg(std::max(0, filter.limit));
  return {sql, values};
}

}  // namespace

std::vector<AuditRecord> QueryAudit(Database& db, const AuditFilter& filter) {
  const SelectText select = AuditSelect(filter);
  Statement q = db.prepare(select.sql);
  q.bindAll(select.values);
  return ReadAll(q);
}

QString ExplainAuditQuery(Database& db, const AuditFilter& filter) {
  const SelectText select = AuditSelect(filter);
  Statement q = db.prepare("EXPLAIN QUERY PLAN " + select.sql);
  q.bindAll(select.values);
  QStringList steps;
  while (q.step()) steps << q.text(3);
  return steps.join('\n');
}

QStringList AuditUsers(Database& db) {
  // One index seek per user instead of a pass over every row: the next name after the last.
  Statement q = db.prepare(
      "WITH RECURSIVE Users(Name) AS (SELECT MIN(UserName) FROM AuditTrail"
      " UNION ALL SELECT (SELECT MIN(UserName) FROM AuditTrail WHERE UserName > Users.Name) FROM Users"
      " WHERE Users.Name IS NOT NULL)"
      " SELECT Name FROM Users WHERE Name IS NOT NULL");
  QStringList users;
  while (q.step()) users << q.text(0);
  return users;
}

bool CreateAuditFilterIndexes(Database& db) {
  if (db.scalar("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'AuditTrail_UserName_AtUtc'").isValid())
    return false;
  db.exec("CREATE INDEX IF NOT EXISTS AuditTrail_UserName_AtUtc ON AuditTrail (UserName, AtUtc)");
  db.exec("CREATE INDEX IF NOT EXISTS AuditTrail_Action_AtUtc ON AuditTrail (Action, AtUtc)");
  return true;
}

QStringList AuditColumnCaptions() {
  return {QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("工作站"),
          QStringLiteral("操作"), QStringLiteral("表"), QStringLiteral("记录"), QStringLiteral("字段"),
          QStringLiteral("原值"), QStringLiteral("新值"), QStringLiteral("原因")};
}

QStringList AuditColumnTexts(const AuditRecord& record) {
  const AuditEntry& e = record.entry;
  return {QString::number(record.sequence), e.at.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"),
          e.user, e.workstation, e.action, e.table, e.recordKey, e.field, e.oldValue, e.newValue, e.reason};
}

std::vector<AuditRecord> AuditHistory(Database& db, const QString& table, const QString& recordKey) {
  Statement q = db.prepare(QString(kColumns) + " WHERE TableName = ?1 AND RecordKey = ?2 ORDER BY Sequence");
  q.bindAll({table, recordKey});
  return ReadAll(q);
}

std::vector<AuditRecord> AuditHistoryUnder(Database& db, const QString& recordKey) {
  // Keys sort by their bytes: the key itself and "key ..." lie between the key and "key!".
  Statement q = db.prepare(QString(kColumns) + " WHERE RecordKey >= ?1 AND RecordKey < ?2 ORDER BY Sequence");
  q.bindAll({recordKey, recordKey + "!"});
  std::vector<AuditRecord> records = ReadAll(q);
  std::erase_if(records, [&](const AuditRecord& r) {
    return r.entry.recordKey != recordKey && !r.entry.recordKey.startsWith(recordKey + ' ');
  });
  return records;
}

}  // namespace tubalyx
