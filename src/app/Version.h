#pragma once
#include <QString>

namespace tubalyx {

// The program's version as four numbers joined by "." (major, minor, release, build),
// compiled in from the build's project version.
inline QString FileVersionText() { return QStringLiteral(TUBALYX_VERSION_TEXT); }

}  // namespace tubalyx
