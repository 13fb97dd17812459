#pragma once
// QcPointNotes: what a user said about one quality-control result on the chart — a comment,
// and whether the result is left out of the chart's statistics and rule checks (a control run
// known to be faulty: wrong material, a pipetting error). Keyed by the result's Clini_ID; the
// result itself is never changed. Every change writes its audit rows in the same transaction.
// A table of this release: older databases get it through the upgrade.
#include <QMap>
#include <QString>

#include "db/AuditTrail.h"
#include "db/Sqlite.h"

namespace tubalyx {

struct QcPointNote {
  bool excluded = false;
  QString comment;

  bool operator==(const QcPointNote&) const = default;
};

// Creates the table when missing; true when it was created.
bool CreateQcPointNotesTable(Database& db);

// The notes of the given results (results without a note are left out of the map).
QMap<qint64, QcPointNote> ReadQcPointNotes(Database& db, const QList<qint64>& cliniIds);

// Stores the note of one result with one audit row per changed field ("排除", "备注") under
// `recordKey`, all or nothing. False (nothing written) when the note is unchanged.
bool SaveQcPointNote(Database& db, qint64 cliniId, const QcPointNote& note, const AuditActor& actor,
                     const QString& recordKey);

}  // namespace tubalyx
