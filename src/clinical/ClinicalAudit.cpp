/*
 * Builds the audit key and change text for clinical result rows, and wraps inserts and updates of
 * CliniExamList so each writes its audit rows with it. An update first reads the stored row, takes
 * the before values of just the columns being written, and lets FieldChangeRows pick the columns
 * that change. The table is written only when that yields any rows. Both writers expect the
 * caller's transaction around them.
 */
#include "clinical/ClinicalAudit.h"

#include "db/AuditActions.h"
#include "db/Sqlite.h"

namespace tubalyx {

namespace {

const QString kIdColumn = QStringLiteral("Clini_ID");

CliniExamListRow StoredRow(Database& db, qint64 cliniId) {
  // Empty when no row has this Clini_ID.
  return LoadCliniExamList(db, {{kIdColumn, QString::number(cliniId)}}).value(0);
}

// Before values only for the columns being written; a column the stored row lacks gives an empty
// value.
QMap<QString, QString> Before(const CliniExamListRow& stored, const CliniExamListRow& values) {
  QMap<QString, QString> before;
  for (auto it = values.cbegin(); it != values.cend(); ++it) before.insert(it.key(), stored.value(it.key()));
  return before;
}

}  // namespace

QString ClinicalAuditKey(const CliniExamListRow& row) {
  QStringList parts;
  const QString file = row.value("DataFilePath").trimmed();
  if (!file.isEmpty()) parts << file;
  // Every part is trimmed. For example, a row with no file, 送检日期 "T", 试管编号 "5" and Clini_ID 12
  // gives "T 管5 记录号12".
  parts << row.value("送检日期").trimmed() << QStringLiteral("管") + row.value("试管编号").trimmed()
        << QStringLiteral("记录号") + row.value(kIdColumn).trimmed();
  return parts.join(QLatin1Char(' '));
}

QString ClinicalChangeText(const QString& action, const CliniExamListRow& row) {
  return action + QLatin1Char(' ') + row.value("姓名").trimmed() + QLatin1Char(' ') + ClinicalAuditKey(row);
}

QMap<QString, QString> AuditedValues(const CliniExamListRow& row) {
  QMap<QString, QString> values;
  for (auto it = row.cbegin(); it != row.cend(); ++it)
    if (it.key() != kIdColumn && !it.value().isEmpty()) values.insert(it.key(), it.value());
  return values;
}

qint64 InsertAuditedResult(Database& db, const CliniExamListRow& row, const AuditActor& actor) {
  const qint64 id = InsertCliniExamList(db, row);
  // The id exists only after the insert, so the key is built from a copy that carries it; the
  // before values are empty.
  CliniExamListRow stored = row;
  stored.insert(kIdColumn, QString::number(id));
  AppendAuditRows(db, FieldChangeRows(actor, audit::kStoreResult, kClinicalResultsTable, ClinicalAuditKey(stored), {},
                                      AuditedValues(stored)));
  return id;
}

bool ChangesAnything(const CliniExamListRow& stored, const CliniExamListRow& values) {
  // Only the named columns are compared; a column missing from stored reads as empty, so writing
  // an empty value into it changes nothing.
  for (auto it = values.cbegin(); it != values.cend(); ++it)
    if (stored.value(it.key()) != it.value()) return true;
  return false;
}

bool UpdateAuditedResult(Database& db, qint64 cliniId, const CliniExamListRow& values, const AuditActor& actor,
                         const QString& action) {
  const CliniExamListRow stored = StoredRow(db, cliniId);
  if (stored.isEmpty()) return false;
  const std::vector<AuditEntry> rows =
      FieldChangeRows(actor, action, kClinicalResultsTable, ClinicalAuditKey(stored), Before(stored, values), values);
  // With no changed column, the table is not written either.
  if (rows.empty()) return true;  // the row holds these values already
  UpdateCliniExamList(db, cliniId, values);
  AppendAuditRows(db, rows);
  return true;
}

}  // namespace tubalyx
