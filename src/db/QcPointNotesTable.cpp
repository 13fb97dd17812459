/*
 * Stores and reads the per-result QC notes in QcPointNotes, one row per Clini_ID. SaveQcPointNote
 * reads the current note, compares it with the new one, and writes it with INSERT OR REPLACE. It
 * then appends field-change audit rows built from the before and after field maps, all inside one
 * transaction.
 */
#include "db/QcPointNotesTable.h"

#include "db/AuditActions.h"

namespace tubalyx {

namespace {

QMap<QString, QString> AuditedFields(const QcPointNote& note) {
  return {{QStringLiteral("排除"), note.excluded ? QStringLiteral("是") : QStringLiteral("否")},
          {QStringLiteral("备注"), note.comment}};
}

// A result without a row reads as the default note (not excluded, empty comment), so a first save
// is compared against that and audited as a change from "否" and an empty 备注.
QcPointNote ReadOne(Database& db, qint64 cliniId) {
  Statement q = db.prepare("SELECT Excluded, Comment FROM QcPointNotes WHERE Clini_ID = ?1");
  q.bind(1, cliniId);
  if (!q.step()) return {};
  return {q.int64(0) != 0, q.text(1)};
}

}  // namespace

bool CreateQcPointNotesTable(Database& db) {
  if (db.hasTable("QcPointNotes")) return false;
  db.exec(
      "CREATE TABLE QcPointNotes (Clini_ID INTEGER PRIMARY KEY, Excluded INTEGER NOT NULL DEFAULT 0,"
      " Comment TEXT NOT NULL DEFAULT '')");
  return true;
}

QMap<qint64, QcPointNote> ReadQcPointNotes(Database& db, const QList<qint64>& cliniIds) {
  QMap<qint64, QcPointNote> notes;
  Statement q = db.prepare("SELECT Excluded, Comment FROM QcPointNotes WHERE Clini_ID = ?1");
  for (qint64 id : cliniIds) {
    // The one prepared statement is reused for every id, so it is reset before each bind.
    q.reset();
    q.bind(1, id);
    if (q.step()) notes.insert(id, {q.int64(0) != 0, q.text(1)});
  }
  return notes;
}

bool SaveQcPointNote(Database& db, qint64 cliniId, const QcPointNote& note, const AuditActor& actor,
                     const QString& recordKey) {
  Transaction transaction(db);
  // Reading inside the transaction keeps the comparison and the write on the same stored state.
  const QcPointNote before = ReadOne(db, cliniId);
  if (before == note) return false;
  db.run("INSERT OR REPLACE INTO QcPointNotes (Clini_ID, Excluded, Comment) VALUES (?1, ?2, ?3)",
         {cliniId, note.excluded ? 1 : 0, note.comment});
  AppendAuditRows(db, FieldChangeRows(actor, audit::kQcPoint, QStringLiteral("QcPointNotes"), recordKey,
                                      AuditedFields(before), AuditedFields(note)));
  transaction.commit();
  return true;
}

}  // namespace tubalyx
