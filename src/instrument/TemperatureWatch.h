#pragma once
// The temperature watch of an acquisition window while it waits for a run: every 500 ms it
// either asks for the temperature or shows the answer with the clock, so both refresh once a
// second. A valid temperature allows the run to be started; an answer without a temperature
// stops the watch with a message, since the instrument then needs a restart. No answer at all
// within the half second is only late: the temperature is asked for again. An instrument
// silent for 30 s is told once (the same message, and a line in the error log) and the run
// may not start; the watch goes on asking, so the instrument coming back is shown at once,
// and a later silence is told again.
#include <QString>
#include <functional>

#include "instrument/PollingMachine.h"

namespace tubalyx {

class Clock;
class CommandSink;
class Prompter;

inline const QString kBadTemperatureText = QStringLiteral("仪器温度不正确！请重启软件和仪器！");
inline const QString kSilentInstrumentLine = QStringLiteral("仪器无应答:发送2后30秒未收到温度");

// The numbers are those the watch's states have always had.
enum class TemperatureWatchState {
  Stopped = 0,
  Ask = 1,   // the next tick asks the temperature
  Look = 2,  // the next tick shows the answer
};

class TemperatureWatch final : public MachineWithStates<TemperatureWatchState> {
 public:
  using State = TemperatureWatchState;
  struct Shown {
    QString temperature;  // "37.2", or whatever stood in the answer; empty after a silence
    QString clock;        // "hh:mm:ss"
  };
  // Called with every shown answer; startAllowed is true when the temperature is a number.
  using ShowFn = std::function<void(const Shown& shown, bool startAllowed)>;

  // Instrument time without an answer after which the silence is told.
  static constexpr int kSilenceToldMs = 30000;

  TemperatureWatch(CommandSink& sink, Prompter& prompter, const Clock& clock, ShowFn show);

  void start() override;
  void tick() override;

 private:
  void ask();
  void look();
  void noteSilence();

  CommandSink& sink_;
  Prompter& prompter_;
  const Clock& clock_;
  ShowFn show_;
  int quietMs_ = 0;            // instrument time since the last answer
  bool silenceTold_ = false;   // this silence has been told
};

}  // namespace tubalyx
