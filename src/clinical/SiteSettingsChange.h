#pragma once
// The one way the site-settings file is changed: every changed setting gets its audit row
// (who, when, where, old and new value, why) and the rows and the rewritten file land together
// or not at all. Settings that decide results — the calibration factors, the instrument
// identity (well count and linked mode) and the criteria set in force — change only with a
// reason; the unit name printed on reports needs none. The starting code of the last batch
// fill is the tube table remembering what the user typed, not a setting of the site: it is
// written without a row.
#include <QString>
#include <vector>

#include "base/SiteSettings.h"
#include "db/AuditTrail.h"
#include "db/Sqlite.h"

namespace tubalyx {

// "第2行 真菌校准系数": the line of the file and what it holds (index 0 = line 1).
QString SiteSettingName(int index);
// Whether a change of this line changes results, so that it needs a reason.
bool SiteSettingDecidesResults(int index);
// Whether a change of this line is written to the audit trail.
bool SiteSettingAudited(int index);

// One row per audited line that differs: calibration factors as 修改校准系数 under the
// instrument they belong to, every other setting as 修改系统设置 under the file's name.
std::vector<AuditEntry> SiteSettingRows(const AuditActor& actor, const SiteSettings& before, const SiteSettings& after);

// A line that decides results changes from `before` to `after` (so a reason must be asked).
bool SiteSettingsNeedReason(const SiteSettings& before, const SiteSettings& after);

// What the reason box says is about to change: "第2行 真菌校准系数：1 → 1.2；…".
QString SiteSettingsChangeText(const SiteSettings& before, const SiteSettings& after);

// Writes `after` to `path` with its audit rows, all or nothing. Refused (false with *error,
// nothing written) when a line that decides results changes without a reason in `actor`.
bool ChangeSiteSettings(Database& db, const AuditActor& actor, const SiteSettings& before, const SiteSettings& after,
                        const QString& path, QString* error = nullptr);

}  // namespace tubalyx
