#pragma once
// The reference standard curve of a product acquisition: read from a standard curve file, it
// gives the threshold percent the live onset times are found at and, when it is a parabola,
// the live concentrations. A straight-line file is kept but gives no live concentrations.
#include <QString>
#include <optional>

#include "product/StandardCurve.h"

namespace tubalyx {

inline constexpr double kDefaultThresholdPercent = 95;
inline const QString kNoReferenceCurveText = QStringLiteral("无参考标准曲线");
inline const QString kReferenceRangeCaption = QStringLiteral("相关系数、浓度范围");

struct ReferenceCurve {
  StandardCurve curve;
  double thresholdPercent = kDefaultThresholdPercent;
  QString equationText;  // the two labels of the window; empty for a straight line
  QString rangeText;
  bool givesConcentrations() const { return curve.kind == CurveKind::Quadratic; }
};

// No value when the file is missing or damaged (*error says why).
std::optional<ReferenceCurve> ReadReferenceCurve(const QString& path, QString* error = nullptr);
// The file the run loads by itself: folder Std, reagent lot + "_" + standard lot + ".std".
QString ReferenceCurvePath(const QString& standardFolder, const QString& reagentLot, const QString& standardLot);

}  // namespace tubalyx
