#pragma once
// The site settings (HospitalName.txt, eight shifted lines) held in memory for the whole run.
#include <QString>
#include <array>

namespace tubalyx {

struct SiteSettings {
  static constexpr int kLineCount = 8;
  std::array<QString, kLineCount> lines;  // index 0 = line 1

  QString& unitName() { return lines[0]; }
  const QString& unitName() const { return lines[0]; }
  const QString& glucanFactor() const { return lines[1]; }
  const QString& endotoxinFactor() const { return lines[2]; }
  const QString& instrumentIdentity() const { return lines[3]; }
  const QString& lastBatchCode() const { return lines[4]; }
  // Lines 6..8: per-instrument factor lines ("factor@instrument text").
  const QString& instrumentFactorLine(int i) const { return lines[5 + i]; }

  // Reads the file when it exists (missing lines read as empty; the two factors become "1"
  // when they are 0 or not numbers). Missing file: every line empty, returns false.
  bool read(const QString& path);
  // Rewrites all eight lines (temporary file and rename). False with *error on failure.
  bool write(const QString& path, QString* error = nullptr) const;
};

}  // namespace tubalyx
