#pragma once
// The site settings (the lines of HospitalName.txt) held in memory for the whole run:
// unit name, result factors, instrument identity, last batch code. Reading and writing the
// file is clinical/SiteSettingsFile.h, and every change goes through clinical/SiteSettingsChange.h
// (which writes its audit rows); the numerics only read the factors from here.
#include <QString>
#include <array>

namespace tubalyx {

struct SiteSettings {
  // Eight lines of the established layout and, added after them, the criteria set in force
  // (written only when set, so a file without a choice keeps its eight lines).
  static constexpr int kEstablishedLines = 8;
  static constexpr int kLineCount = 9;
  std::array<QString, kLineCount> lines;  // index 0 = line 1

  QString& unitName() { return lines[0]; }
  const QString& unitName() const { return lines[0]; }
  const QString& glucanFactor() const { return lines[1]; }
  const QString& endotoxinFactor() const { return lines[2]; }
  const QString& instrumentIdentity() const { return lines[3]; }
  const QString& lastBatchCode() const { return lines[4]; }
  // Lines 6..8: per-instrument factor lines ("factor@instrument text").
  const QString& instrumentFactorLine(int i) const { return lines[5 + i]; }
  // Line 9: the id of the criteria set product runs are judged by (empty: the default set).
  QString& criteriaSetId() { return lines[8]; }
  const QString& criteriaSetId() const { return lines[8]; }
};

}  // namespace tubalyx
