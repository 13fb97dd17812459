#pragma once
// The pen of a tube's kinetic curve, by its number: sixteen colours in turn, shared by the
// clinical and the product curve pictures.
#include <QColor>

namespace tubalyx {

QColor TubeCurveColour(int tube);

}  // namespace tubalyx
