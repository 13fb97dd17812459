#pragma once
// The print scales of the printed pages (PrtScale.txt, six integer percentages): lines 1-3 the
// product-test report, 4 the self-test report, 5-6 the clinical report.
#include <QString>
#include <array>

namespace tubalyx {

struct PrintScales {
  static constexpr int kCount = 6;
  static constexpr const char* kDefault = "150";
  std::array<QString, kCount> values{kDefault, kDefault, kDefault, kDefault, kDefault, kDefault};

  // Reads the six lines; a missing line, or one that is 0 or not a number, reads as "150".
  // A missing file leaves every value at "150" and returns false; so does one that cannot be
  // read (no regular file, too large), and *unreadable then names it and the reason.
  bool read(const QString& path, QString* unreadable = nullptr);
  // Rewrites the six lines (temporary file and rename). False with *error on failure.
  bool write(const QString& path, QString* error = nullptr) const;
};

}  // namespace tubalyx
