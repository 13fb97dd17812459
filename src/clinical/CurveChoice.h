#pragma once
// Which wells' curves are drawn: all, none, or wells chosen one by one on the well grid
// (shown or erased), with a current well stepped by "上一条" / "下一条".
#include <QString>
#include <array>

#include "clinical/RunLength.h"

namespace tubalyx {

class CurveChoice {
 public:
  enum class Mode { ShowAll = 0, EraseAll = 1, ShowChosen = 2, EraseChosen = 3 };

  // The start of a run: every well shown.
  void showAll() { setMode(Mode::ShowAll); }
  void setMode(Mode mode);
  // A click on a grid cell that holds a marker.
  void choose(int well);
  void previous() { step(-1); }
  void next() { step(+1); }

  Mode mode() const { return mode_; }
  bool shown(int well) const { return well >= 1 && well <= kWellCount && shown_[well - 1]; }
  int current() const { return current_; }
  const QString& hint() const { return hint_; }
  bool stepsEnabled() const { return stepsEnabled_; }
  // Chosen curves carry their well number.
  bool labelled() const { return mode_ == Mode::ShowChosen; }

 private:
  void step(int delta);
  void apply(int well);

  Mode mode_ = Mode::ShowAll;
  std::array<bool, kWellCount> shown_{};
  int current_ = 1;
  QString hint_;
  bool stepsEnabled_ = false;
};

}  // namespace tubalyx
