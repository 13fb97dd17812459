/*
 * Runs the self-test on a precise interval timer. Each tick either ends the test once its time is
 * up or runs the self-test cycle through the machine timer. The cycle's callback feeds both
 * answers to the evaluation and emits cycleDone. Every way of ending goes through halt.
 */
#include "instrument/SelfTestRun.h"

#include "base/RunState.h"
#include "base/TimeScale.h"
#include "instrument/SerialLink.h"

namespace tubalyx {

SelfTestRun::SelfTestRun(RunState& state, SerialLink& link, QObject* parent)
    : QObject(parent),
      state_(state),
      link_(link),
      cycle_(link,
             [this](const QString& temperature, const QString& readings) {
               test_.applyAnswers(temperature, readings);
               emit cycleDone();
             }) {
  interval_.setTimerType(Qt::PreciseTimer);
  connect(&interval_, &QTimer::timeout, this, &SelfTestRun::intervalTick);
  // The cycle puts its answers together from the chunks received while it runs.
  connect(&link_, &SerialLink::chunkReceived, &machines_, &MachineTimer::receive);
  // A lost port halts only a running test, so no stopped signal comes while the test is idle.
  connect(&link_, &SerialLink::instrumentGone, this, [this] {
    if (running()) halt(true);
  });
}

void SelfTestRun::start() {
  test_.start();
  // The first cycle runs one full interval after start, not at once.
  interval_.start(scaledMs(test_.intervalSeconds() * 1000));
}

void SelfTestRun::intervalTick() {
  // Checked before each cycle, so the tick after the last counted cycle ends the test instead of
  // asking again.
  if (test_.timeIsUp()) {
    halt(false);
    return;
  }
  machines_.run(cycle_);
}

void SelfTestRun::stop() { halt(false); }

void SelfTestRun::halt(bool linkLost) {
  interval_.stop();
  machines_.stop();
  state_.replyText.clear();
  emit stopped(linkLost);
}

}  // namespace tubalyx
