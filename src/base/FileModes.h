#pragma once
// Files that hold patient data or what users did (results database, operation log, error log,
// raw-data files, the database copy) are created readable by their owner only. A laboratory
// that wants a group to read them sets the group mode itself; the program keeps the mode of a
// file that already exists.
#include <QString>
#include <sys/types.h>

namespace tubalyx {

constexpr mode_t kOwnerOnlyFileMode = 0600;

// Creates the empty file with the owner-only mode when it does not exist yet (a database
// engine then fills it, and its journals take the same mode). False when it cannot be made.
bool CreateOwnerOnlyFile(const QString& path);

}  // namespace tubalyx
