#pragma once
// The look shared by every curve picture: the pen of a tube's kinetic curve by its number
// (sixteen colours in turn), and the background, axis, grid and threshold colours and the
// text font of the plots.
#include <QColor>
#include <QString>

namespace tubalyx {

QColor TubeCurveColour(int tube);

inline const QColor kCurveBackground{236, 233, 216};
inline const QColor kCurveAxisColour{128, 0, 0};     // maroon
inline const QColor kCurveGridColour{192, 192, 192};  // silver
inline const QColor kThresholdColour{255, 0, 0};      // the threshold lines
inline const QColor kTemperatureColour{0, 0, 255};    // the reaction temperature strip
inline const QString kCurveFont = QStringLiteral("宋体");
inline constexpr double kCurveFontHeight = 12;

}  // namespace tubalyx
