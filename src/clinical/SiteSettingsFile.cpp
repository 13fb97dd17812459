/*
 * Reads and writes the site-settings file as narrow-encoded lines, each shifted with ShiftIn on
 * reading and ShiftOut on writing, and repairs the two item calibration factors as they are read.
 */
#include "clinical/SiteSettingsFile.h"

#include "base/NarrowText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {
// Calibration factors that are 0 or not numbers would wipe out every result: they read as 1.
QString factorOrOne(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // A valid factor keeps its text as typed; "0", "abc" and "" become "1".
  return ok && value != 0.0 ? text : QStringLiteral("1");
}
}  // namespace

bool ReadSiteSettings(SiteSettings& settings, const QString& path, QString* unreadable) {
  bool found = false;
  const QList<QByteArray> raw = NarrowText::readRawLines(path, &found, unreadable, kSmallFileCap);
  for (int i = 0; i < SiteSettings::kLineCount; ++i)
    settings.lines[i] = i < raw.size() ? NarrowText::decode(ShiftIn(raw[i])) : QString();
  // A missing file skips the factor repair, so both factors stay empty.
  if (!found) return false;
  settings.lines[1] = factorOrOne(settings.lines[1]);
  settings.lines[2] = factorOrOne(settings.lines[2]);
  return true;
}

bool WriteSiteSettings(const SiteSettings& settings, const QString& path, QString* error) {
  QList<QByteArray> raw;
  for (int i = 0; i < SiteSettings::kLineCount; ++i)
    if (i < SiteSettings::kEstablishedLines || !settings.lines[i].isEmpty())
      raw << ShiftOut(NarrowText::encode(settings.lines[i]));
  return NarrowText::writeRawLines(path, raw, error);
}

}  // namespace tubalyx
