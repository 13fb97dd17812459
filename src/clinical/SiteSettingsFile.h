#pragma once
// The site-settings file HospitalName.txt: eight lines, each shifted byte by byte.
#include <QString>

#include "base/SiteSettings.h"

namespace tubalyx {

// Reads the file when it exists (missing lines read as empty; the two factors become "1"
// when they are 0 or not numbers). A factor outside the calibration range is kept as read, so
// that it can be named and refused (clinical/FactorCheck.h). Missing file: every line empty,
// returns false. A file that cannot be read (no regular file, too large) reads as missing, and
// *unreadable names it and the reason.
bool ReadSiteSettings(SiteSettings& settings, const QString& path, QString* unreadable = nullptr);
// Rewrites all eight lines (temporary file and rename). False with *error on failure.
bool WriteSiteSettings(const SiteSettings& settings, const QString& path, QString* error = nullptr);

}  // namespace tubalyx
