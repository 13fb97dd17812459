#pragma once
// From a mean onset time back to a concentration through a standard curve. A parabola is
// inverted on its falling branch (the root (-b - sqrt(D)) / 2c), which is where the standards
// lie for either sign of c.
#include <QString>
#include <optional>

#include "kinetics/Diagnostics.h"
#include "product/StandardCurve.h"

namespace tubalyx {

inline const QString kDivisionByZeroMark = QStringLiteral("****");
inline const QString kOutOfRangeMark = QStringLiteral("超范围");

struct Inversion {
  std::optional<double> concentration;
  QString text;  // 5 decimals, or "****" (no defined inverse), or "超范围" (time beyond the curve)
};

// The analysis window's measured value. A time that is not positive has no logarithm and
// gives "****" (noted on `diagnostics`), as does a flat curve.
Inversion InvertForAnalysis(const StandardCurve& curve, double onsetSeconds, Diagnostics& diagnostics);

// The acquisition window's live value: quadratic curves only, 3 decimals. No value when the
// curve is flat (`message` receives "异常的被零除！"), past its extremum, or the time is not
// positive.
std::optional<QString> InvertForAcquisition(const StandardCurve& curve, double onsetSeconds,
                                            QString* message = nullptr);

}  // namespace tubalyx
