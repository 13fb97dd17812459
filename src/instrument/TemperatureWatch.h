#pragma once
// The temperature watch of an acquisition window while it waits for a run: every 500 ms it
// either asks for the temperature or shows the answer with the clock, so both refresh once a
// second. A valid temperature allows the run to be started; an answer without a temperature
// stops the watch with a message, since the instrument then needs a restart. No answer at all
// within the half second is only late: the temperature is asked for again.
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class Clock;
class CommandSink;
class Prompter;
struct RunState;

inline const QString kBadTemperatureText = QStringLiteral("仪器温度不正确！请重启软件和仪器！");

class TemperatureWatch final : public PollingMachine {
 public:
  struct Shown {
    QString temperature;  // "37.2", or whatever stood in the answer
    QString clock;        // "hh:mm:ss"
  };
  // Called with every shown answer; startAllowed is true when the temperature is a number.
  using ShowFn = std::function<void(const Shown& shown, bool startAllowed)>;

  TemperatureWatch(RunState& state, CommandSink& sink, Prompter& prompter, const Clock& clock, ShowFn show);

  void start() override;
  void tick() override;

 private:
  RunState& run_;
  CommandSink& sink_;
  Prompter& prompter_;
  const Clock& clock_;
  ShowFn show_;
};

}  // namespace tubalyx
