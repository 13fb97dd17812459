/*
 * Drives one acquisition with the instrument over the serial link by handing one state machine at
 * a time to machines_: the module scan, the temperature watch, the wavelength change, the start
 * handshake, the per-interval cycle and the link recovery. Each machine reports back through a
 * callback set in the constructor, which moves the session on and emits its signals. state_
 * decides what a returning link resumes. While Running, the interval timer opens one cycle per
 * tick, and the optional client_ hears of each tick, each completed or lost slot, each link change
 * and the run's end.
 */
#include "instrument/AcquisitionSession.h"

#include "base/RunState.h"
#include "base/TimeScale.h"
#include "instrument/InstrumentReplies.h"
#include "instrument/RunClient.h"
#include "instrument/SerialLink.h"
#include "log/TextLog.h"

namespace tubalyx {

AcquisitionSession::AcquisitionSession(AcquisitionKind kind, RunState& state, SerialLink& link, Prompter& shown,
                                       const Clock& clock, QObject* parent)
    : QObject(parent),
      kind_(kind),
      run_(state),
      link_(link),
      prompter_(shown),
      scan_(link,
            [this](int modules) {
              installedModules_ = modules;
              cycle_.setInstalledModules(modules);
              emit modulesCounted(modules);
            },
            [this] { watchTemperature(); }),
      watch_(link, prompter_, clock,
             [this](const TemperatureWatch::Shown& shown, bool valid) { showTemperature(shown, valid); }),
      wavelength_(link, prompter_, [this] { emit wavelengthUnsupported(); },
                  [this](bool changed) { wavelengthFinished(changed); }),
      handshake_(link, [this] { runBegins(); }),
      cycle_(kind, state, link, [this](const CycleData& data) { cycleCompleted(data); }),
      recovery_(state, link, [this] { linkBack(); }) {
  // A precise timer keeps the ticks close to the interval over a long run.
  interval_.setTimerType(Qt::PreciseTimer);
  connect(&interval_, &QTimer::timeout, this, &AcquisitionSession::intervalTick);
  // Every machine puts its answers together from the chunks received while it runs.
  connect(&link_, &SerialLink::chunkReceived, &machines_, &MachineTimer::receive);
  connect(&link_, &SerialLink::instrumentGone, this, &AcquisitionSession::linkLost);
}

AcquisitionSession::~AcquisitionSession() {
  stopInstrument();
  // Puts back the link's own prompter, which open() set aside.
  if (linkPrompter_) link_.setPrompter(linkPrompter_);
}

void AcquisitionSession::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit stateChanged(state);
}

void AcquisitionSession::open(bool scanModules) {
  // The session tells the user about a lost link itself, after the tick.
  // Opened again (after a stop or the self-test) the link's own prompter is already put aside.
  if (link_.prompter()) linkPrompter_ = link_.prompter();
  // While the session is open the link has no prompter, so only the session reports a lost link.
  link_.setPrompter(nullptr);
  if (!link_.isOpen() && run_.instrumentPort > 0) link_.open(run_.instrumentPort);
  // Port 0 counts as a link that is up, with nothing to open.
  linkUp_ = link_.isOpen() || run_.instrumentPort == 0;
  setState(State::WaitingForTemperature);
  scanning_ = scanModules;
  if (!linkUp_)
    machines_.run(recovery_);  // the instrument went between the search and now
  else if (scanModules)
    machines_.run(scan_);
  else
    watchTemperature();
}

void AcquisitionSession::watchTemperature() {
  scanning_ = false;
  // A scan or wavelength change that finishes after the state has moved on starts no watch.
  if (state_ == State::WaitingForTemperature) machines_.run(watch_);
}

void AcquisitionSession::showTemperature(const TemperatureWatch::Shown& shown, bool valid) {
  temperatureValid_ = valid;
  // A reply that is no temperature shows nothing rather than the bytes where one would stand.
  emit temperatureShown(valid ? shown.temperature : QString(), shown.clock, canStart());
}

bool AcquisitionSession::changeWavelength(int nanometres) {
  // Allowed only while waiting for temperature, with the link up and no scan or other change under
  // way; false means nothing was started.
  if (state_ != State::WaitingForTemperature || !linkUp_ || scanning_ || changingWavelength_) return false;
  changingWavelength_ = true;
  wavelength_.choose(nanometres);
  machines_.run(wavelength_);
  return true;
}

void AcquisitionSession::wavelengthFinished(bool changed) {
  changingWavelength_ = false;
  emit wavelengthDone(changed);
  watchTemperature();
}

bool AcquisitionSession::start() {
  if (!canStart()) return false;
  lostSlots_ = 0;
  setState(State::Starting);
  machines_.run(handshake_);
  return true;
}

void AcquisitionSession::runBegins() {
  machines_.stop();
  cycle_.resetRun();
  // The cycle starts from the presence flags of the handshake's widest answer.
  cycle_.notePresenceFlags(handshake_.widestAnswer());
  cycleOpen_ = false;
  setState(State::Running);
  if (client_) client_->runBegins();
  interval_.start(scaledMs(intervalMs_));
  emit slotDone();
}

void AcquisitionSession::intervalTick() {
  if (state_ != State::Running) return;
  // Running out of time ends the run on the tick, before another cycle is opened.
  if (client_ && client_->timeIsUp()) {
    end(RunEnd::TimeUp);
    return;
  }
  if (client_) client_->tickPass();
  emit ticked();
  if (cycleOpen_) {
    // The last cycle never completed (wrong or missing answers, or no link): its slot stays.
    ++lostSlots_;
    // A cycle still open at the next tick is lost. Its number counts both completed and lost
    // slots, so with 5 cycles completed, the first loss reads 第6次.
    AppendErrorLine(QStringLiteral("第%1次采集数据丢失.").arg(cycle_.completedCycles() + lostSlots_));
    if (client_) client_->slotLost();
    emit slotDone();
  }
  cycleOpen_ = true;
  // With the link down the slot is opened but nothing runs, so the next tick counts it as lost.
  if (linkUp_) machines_.run(cycle_);
}

void AcquisitionSession::cycleCompleted(const CycleData& data) {
  cycleOpen_ = false;
  if (client_) client_->cycleCompleted(data);
  emit slotDone();
}

bool AcquisitionSession::requestStop() {
  if (!running()) return false;
  // The client may refuse; the run then goes on and false is returned.
  if (client_ && !client_->confirmStop()) return false;
  end(RunEnd::UserStop);
  return true;
}

// The instrument is left alone and the buttons follow before the final pass and its message.
void AcquisitionSession::end(RunEnd why) {
  setState(State::Stopping);
  stopInstrument();
  if (client_) client_->runEnds(why);
  setState(State::Ended);
}

bool AcquisitionSession::mayClose() const {
  // Closing is refused while a start, a run or a stop is under way.
  return state_ != State::Starting && state_ != State::Running && state_ != State::Stopping;
}

void AcquisitionSession::close() {
  if (!mayClose()) return;
  stopInstrument();
  // An ended session stays Ended instead of going back to Idle.
  if (state_ != State::Ended) setState(State::Idle);
}

void AcquisitionSession::stopInstrument() {
  interval_.stop();
  machines_.stop();
  cycle_.stop();
  link_.close();
}

void AcquisitionSession::linkLost() {
  // A loss reported while the link is already down, or after the run has stopped, is ignored.
  if (state_ == State::Idle || state_ == State::Ended || state_ == State::Stopping || !linkUp_) return;
  linkUp_ = false;
  temperatureValid_ = false;
  machines_.stop();
  cycle_.stop();
  // Empty texts clear the shown temperature and clock, and false shows that starting is not
  // possible.
  emit temperatureShown(QString(), QString(), false);
  emit linkChanged(false);
  if (changingWavelength_) {
    // The exchange is cut short; the watch takes over when the instrument is back.
    changingWavelength_ = false;
    emit wavelengthDone(false);
  }
  if (state_ == State::Running && client_) client_->linkChanged(false);
  prompter_.error(kLinkLostText);
  // The recovery machine calls linkBack() when the link returns, which resumes according to
  // state_.
  machines_.run(recovery_);
}

void AcquisitionSession::linkBack() {
  linkUp_ = true;
  AppendErrorLine(QStringLiteral("COM%1连接恢复").arg(run_.instrumentPort));
  emit linkChanged(true);
  switch (state_) {
    case State::WaitingForTemperature:
      if (scanning_)
        machines_.run(scan_);
      else
        watchTemperature();
      break;
    case State::Starting:
      // A start cut off by the loss repeats the whole handshake.
      machines_.run(handshake_);
      break;
    // The run goes on; the slot cut off by the loss is counted as lost at the next tick.
    case State::Running:
      if (client_) client_->linkChanged(true);
      prompter_.information(kLinkBackText);
      break;
    default:
      break;
  }
}

}  // namespace tubalyx
