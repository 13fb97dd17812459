#pragma once
#include <QString>

namespace tubalyx {

// Deletes every file in the folder and, recursively, in its sub-folders; the folders stay.
// Returns false when a file could not be removed (the others are removed all the same).
bool ClearFolder(const QString& folder);

}  // namespace tubalyx
