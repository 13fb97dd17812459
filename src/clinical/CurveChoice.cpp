/*
 * Holds which wells' curves are drawn. setMode sets the whole shown set and the hint for the bulk
 * modes, and choose and step go through apply, which acts only in the two chosen modes: it shows
 * or erases one well and makes it current.
 */
#include "clinical/CurveChoice.h"

#include <algorithm>

namespace tubalyx {

void CurveChoice::setMode(Mode mode) {
  mode_ = mode;
  switch (mode) {
    case Mode::ShowAll:
    case Mode::EraseAll:
      shown_.fill(mode == Mode::ShowAll);
      hint_.clear();
      stepsEnabled_ = false;
      break;
    case Mode::ShowChosen:
      shown_.fill(false);
      hint_ = QStringLiteral("双击显示指定曲线!");
      stepsEnabled_ = false;
      break;
    // Erasing chosen curves leaves shown_ and stepsEnabled_ as they were, so it erases from
    // whatever is drawn now.
    case Mode::EraseChosen:
      hint_ = QStringLiteral("双击擦除指定曲线!");
      break;
  }
}

void CurveChoice::apply(int well) {
  if (mode_ != Mode::ShowChosen && mode_ != Mode::EraseChosen) return;
  shown_[well - 1] = mode_ == Mode::ShowChosen;
  current_ = well;
  stepsEnabled_ = true;
}

void CurveChoice::choose(int well) {
  if (well >= 1 && well <= kWellCount) apply(well);
}

void CurveChoice::step(int delta) { apply(std::clamp(current_ + delta, 1, kWellCount)); }

}  // namespace tubalyx
