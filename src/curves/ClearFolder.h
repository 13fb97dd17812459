#pragma once
#include <QSet>
#include <QString>

namespace tubalyx {

// Deletes every file in the folder and, recursively, in its sub-folders, except the files named
// in `keep` (absolute paths); the folders stay. Returns false when a file could not be removed
// (the others are removed all the same).
bool ClearFolder(const QString& folder, const QSet<QString>& keep = {});

}  // namespace tubalyx
