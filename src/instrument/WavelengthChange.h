#pragma once
// The wavelength change of the product-test window: enter the instrument's setting mode, ask
// whether it has a wavelength setting, select 405 nm or 660 nm, leave the setting mode. An
// instrument without the setting is left as it was and the window falls back to 405 nm. The
// answer to the question is read whole, however many pieces the line cut it into.
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class CommandSink;
class Prompter;

inline const QString kWavelengthUnsupportedText = QStringLiteral("不能改变波长!");
inline const QString kWavelengthChangedText = QStringLiteral("波长改变完成!");

// The numbers are those the change's states have always had.
enum class WavelengthChangeState {
  Stopped = 0,
  EnterSettingMode = 1,
  AskWavelength = 2,
  SelectWavelength = 3,  // the answer to the question decides
  LeaveSettingMode = 4,
  Changed = 5,           // the next tick reports the change
  Unchanged = 6,         // the next tick reports that nothing changed
};

class WavelengthChange final : public MachineWithStates<WavelengthChangeState> {
 public:
  using State = WavelengthChangeState;
  // Unsupported: the window selects "405", enables its controls again and disables the button.
  using UnsupportedFn = std::function<void()>;
  // The machine is done; the window switches back to the temperature watch (and, after a
  // change, enables its controls again).
  using FinishedFn = std::function<void(bool changed)>;

  WavelengthChange(CommandSink& sink, Prompter& prompter, UnsupportedFn unsupported, FinishedFn finished);

  // The wavelength to select on the next run: 660 or 405 (anything else counts as 405).
  void choose(int nanometres) { select660_ = nanometres == 660; }

  void start() override;
  void tick() override;

 private:
  void selectWavelength();
  void finish(bool changed);

  CommandSink& sink_;
  Prompter& prompter_;
  UnsupportedFn unsupported_;
  FinishedFn finished_;
  bool select660_ = false;
};

}  // namespace tubalyx
