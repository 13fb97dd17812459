#pragma once
// The clinical standard curves of the curve table, decoded once (lot codes, block-transposed
// numbers) and held for a run or an analysis, so that no tube decodes rows on every tick.
#include <QString>
#include <optional>
#include <vector>

#include "kinetics/ClinicalCurveRow.h"
#include "kinetics/Diagnostics.h"

namespace tubalyx {

// Kinetic curve: lg T = a + b*x + c*x^2 with x = lg C. Optical-density curve: OD = a + b*C.
struct ClinicalCurve {
  double a = 0, b = 0, c = 0;
  QString maxConc;  // 最大浓度, as decoded
  bool isEmpty() const { return a == 0 && b == 0 && c == 0; }
};

struct CurveLookup {
  enum class Status { Found, NotFound, Damaged };
  Status status = Status::NotFound;
  ClinicalCurve curve;
  QString message;  // Damaged: which stored text is not a number
  bool found() const { return status == Status::Found; }
};

class ClinicalCurveSet {
 public:
  ClinicalCurveSet() = default;
  // Rows in table order. A row whose threshold is not a number can match no key: it is
  // skipped (and named once on `diagnostics`) instead of blocking every other curve.
  ClinicalCurveSet(const std::vector<ClinicalCurveRow>& rows, Diagnostics& diagnostics);

  // The first row, in table order, whose item and (decoded) lot equal the texts exactly and
  // whose threshold equals `thresholdValue` as a number (94.0 matches 94). A matching row
  // with a coefficient that is not a number is reported as Damaged (and was named on the
  // diagnostics once, when the set was built).
  CurveLookup find(const QString& item, const QString& lot, double thresholdValue) const;

  int size() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    QString item;
    QString lot;
    double threshold = 0;
    std::optional<ClinicalCurve> curve;
    QString damage;
  };
  std::vector<Entry> entries_;
};

}  // namespace tubalyx
