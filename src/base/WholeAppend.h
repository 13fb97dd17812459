#pragma once
// Appends bytes to a file so that they are either all on disk or not there at all: one record
// is written through the descriptor, and when the disk fills (or anything else fails) the file
// is cut back to its old size at that descriptor; a file the append created is removed again.
// A new file is created owner-only unless the caller names another mode (the umask still
// applies).
#include <QByteArray>
#include <QString>
#include <sys/types.h>

#include "base/FileModes.h"

namespace tubalyx {

enum class AppendSync { No, Yes };

// False when the bytes could not be written; *error then names the reason. With
// AppendSync::Yes the bytes have reached the disk when true is returned.
bool AppendWhole(const QString& path, const QByteArray& bytes, AppendSync sync, QString* error = nullptr,
                 mode_t newFileMode = kOwnerOnlyFileMode);

}  // namespace tubalyx
