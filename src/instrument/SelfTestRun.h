#pragma once
// A self-test with the instrument, without a window: every measurement interval the self-test
// cycle asks the temperature and the readings, the evaluation takes both answers, and after
// 30 minutes the test stops by itself. When the port goes, the test stops at once.
#include <QObject>
#include <QTimer>

#include "instrument/MachineTimer.h"
#include "instrument/SelfTest.h"
#include "instrument/SelfTestCycle.h"

namespace tubalyx {

class SerialLink;
struct RunState;

class SelfTestRun : public QObject {
  Q_OBJECT
 public:
  SelfTestRun(RunState& state, SerialLink& link, QObject* parent = nullptr);

  // "开始测试": the values start from 0 and the interval timer runs.
  void start();
  // "停止测试", the end of the 30 minutes, or the port gone: every timer stops, the reply is cleared.
  void stop();
  bool running() const { return interval_.isActive(); }
  const SelfTest& test() const { return test_; }

 signals:
  void cycleDone();
  void stopped(bool linkLost);

 private:
  void intervalTick();
  void halt(bool linkLost);

  RunState& state_;
  SerialLink& link_;
  SelfTest test_;
  SelfTestCycle cycle_;
  MachineTimer machines_;
  QTimer interval_;
};

}  // namespace tubalyx
