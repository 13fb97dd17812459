#pragma once
// Brings a results database of an older release to the current layout. Runs inside the
// caller's transaction, so a failure half-way leaves the file as it was.
#include <QStringList>

#include "db/Sqlite.h"

namespace tubalyx {

// Returns a line for every change made, in order (empty for a database already up to date).
// Throws SqliteError when a step fails.
QStringList UpgradeResultsDatabase(Database& db);

// Rebuilds a table with the declarations of the current layout (texts as TEXT, required texts
// NOT NULL with NULLs stored as empty text), keeping every row, every extra column and the
// counter. The stand-in for column type changes that SQLite cannot make in place.
void RebuildTable(Database& db, const QString& table);

// True when every column of the table already has the declaration of the current layout
// (only `column` when given).
bool TableConforms(Database& db, const QString& table, const QString& column = {});

}  // namespace tubalyx
