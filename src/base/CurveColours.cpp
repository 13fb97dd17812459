#include "base/CurveColours.h"

#include <array>

namespace tubalyx {

QColor TubeCurveColour(int tube) {
  // Entries 12 to 14 stand for the desktop, active caption and selection colours of the
  // classic desktop scheme.
  static const std::array<QColor, 16> colours = {
      QColor(0, 128, 128), QColor(128, 0, 0),   QColor(0, 128, 0),    QColor(128, 128, 0),
      QColor(0, 0, 128),   QColor(128, 0, 128), QColor(0, 128, 128),  QColor(255, 0, 0),
      QColor(0, 255, 0),   QColor(0, 0, 255),   QColor(255, 0, 255),  QColor(0, 255, 255),
      QColor(58, 110, 165), QColor(0, 84, 227), QColor(49, 106, 197), QColor(255, 255, 0)};
  return colours[size_t(((tube % 16) + 16) % 16)];
}

}  // namespace tubalyx
