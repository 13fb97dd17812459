#include "db/AuditQuery.h"

#include <QStringList>
#include <QVariantList>

namespace tubalyx {

namespace {

const char* const kColumns =
    "SELECT Sequence, AtUtc, UserName, Workstation, Action, TableName, RecordKey, Field, OldValue, NewValue, Reason"
    " FROM AuditTrail";

AuditRecord ReadRecord(const Statement& q) {
  AuditRecord r;
  r.sequence = q.int64(0);
  QDateTime at = QDateTime::fromString(q.text(1), Qt::ISODateWithMs);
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

}  // namespace

std::vector<AuditRecord> QueryAudit(Database& db, const AuditFilter& filter) {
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
  sql += QString(" ORDER BY Sequence DESC LIMIT %1").arg(std::max(0, filter.limit));
  Statement q = db.prepare(sql);
  q.bindAll(values);
  return ReadAll(q);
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
