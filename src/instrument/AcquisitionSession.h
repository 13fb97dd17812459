#pragma once
// One acquisition with the instrument, without a window: the serial link, the polling
// machines (module scan, temperature watch, start handshake, measurement cycle, link
// recovery), the run's interval timer and the run's states. The clinical acquisition window,
// the product acquisition window and the self-test bind a session and show what it signals;
// what a cycle's readings mean is left to the RunClient.
//
// Rules kept here:
// - A tick never waits on the user: errors, warnings and informations go through a
//   DeferredPrompter and are shown after the tick has returned; polling goes on, on time,
//   whatever box is open.
// - A cycle that does not complete before the next interval tick is a lost slot, told to the
//   client, so later readings keep their place in time.
// - When the link goes, one error line is written and the same device is tried again every few
//   seconds; the run resumes when the instrument with the run's serial number answers.
// - The run can be closed only when it is not starting, running or stopping.
#include <QObject>
#include <QTimer>

#include "instrument/DeferredPrompter.h"
#include "instrument/LinkRecovery.h"
#include "instrument/MachineTimer.h"
#include "instrument/MeasurementCycle.h"
#include "instrument/ModuleScan.h"
#include "instrument/RunClient.h"
#include "instrument/StartHandshake.h"
#include "instrument/TemperatureWatch.h"
#include "instrument/WavelengthChange.h"

namespace tubalyx {

class Clock;
class SerialLink;
struct RunState;

inline const QString kLinkLostText =
    QStringLiteral("仪器连接已断开！正在尝试重新连接，连接恢复后继续采集。");
inline const QString kLinkBackText = QStringLiteral("仪器连接已恢复，继续采集。");

class AcquisitionSession : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, WaitingForTemperature, Starting, Running, Stopping, Ended };

  static constexpr int kClinicalIntervalMs = 10000;

  AcquisitionSession(AcquisitionKind kind, RunState& state, SerialLink& link, Prompter& shown, const Clock& clock,
                     QObject* parent = nullptr);
  ~AcquisitionSession() override;

  void setClient(RunClient* client) { client_ = client; }
  // The prompter every engine of the run uses: messages wait until the tick is over.
  Prompter& prompter() { return prompter_; }
  void setIntervalMs(int ms) { intervalMs_ = ms; }

  // The window opens: the port is (re)opened, then the module scan (when asked for) and the
  // temperature watch run.
  void open(bool scanModules);
  // "开  始" may be pressed: waiting, the link up, the last temperature a number and no
  // wavelength exchange under way.
  bool canStart() const {
    return state_ == State::WaitingForTemperature && temperatureValid_ && linkUp_ && !changingWavelength_;
  }
  // "改变波长" while waiting: the wavelength exchange takes the temperature watch's place and
  // hands back to it when done. False when it cannot run now (a run, the link down, an
  // exchange already under way).
  bool changeWavelength(int nanometres);
  bool changingWavelength() const { return changingWavelength_; }
  // The start handshake; false when the run cannot start now.
  bool start();
  // "停  止": the client's question, then the final pass; false when nothing was stopped.
  bool requestStop();
  // Whether the window may close now, and closing it: every machine stopped, port closed.
  bool mayClose() const;
  void close();

  State state() const { return state_; }
  bool running() const { return state_ == State::Starting || state_ == State::Running; }
  bool linkUp() const { return linkUp_; }
  int installedModules() const { return installedModules_; }
  int lostSlots() const { return lostSlots_; }

 signals:
  void stateChanged(tubalyx::AcquisitionSession::State state);
  // Every shown temperature answer; an empty temperature when the link is down.
  void temperatureShown(const QString& temperature, const QString& clock, bool startAllowed);
  void modulesCounted(int modules);
  // The client has been given a cycle or a lost slot: time to redraw.
  void slotDone();
  // The interval tick's pass is done: time to show the table.
  void ticked();
  void linkChanged(bool up);
  // The instrument has no wavelength setting: 405 nm stays, the change is not offered again.
  void wavelengthUnsupported();
  // The exchange is over (changed: the instrument took the new wavelength).
  void wavelengthDone(bool changed);

 private:
  void setState(State state);
  void watchTemperature();
  void showTemperature(const TemperatureWatch::Shown& shown, bool valid);
  void runBegins();
  void intervalTick();
  void cycleCompleted(const CycleData& data);
  void end(RunEnd why);
  void stopInstrument();
  void linkLost();
  void linkBack();
  void wavelengthFinished(bool changed);

  AcquisitionKind kind_;
  RunState& run_;
  SerialLink& link_;
  DeferredPrompter prompter_;
  Prompter* linkPrompter_ = nullptr;
  RunClient* client_ = nullptr;
  State state_ = State::Idle;
  bool linkUp_ = true;
  bool temperatureValid_ = false;
  bool cycleOpen_ = false;  // a cycle was started and has not completed
  bool scanning_ = false;
  bool changingWavelength_ = false;
  int installedModules_ = 0;
  int lostSlots_ = 0;
  int intervalMs_ = kClinicalIntervalMs;

  ModuleScan scan_;
  TemperatureWatch watch_;
  WavelengthChange wavelength_;
  StartHandshake handshake_;
  MeasurementCycle cycle_;
  LinkRecovery recovery_;
  MachineTimer machines_;
  QTimer interval_;
};

}  // namespace tubalyx
