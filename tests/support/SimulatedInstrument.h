#pragma once
// tubalyx-sim started on a pseudo-terminal for one test, with its scenario written from text,
// and the trace of what it meant to send read back.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "instrument/InstrumentReplies.h"

class SimulatedInstrument {
 public:
  struct Sent {
    QList<tubalyx::WellReadings> readings;  // one per readings answer, in order
    QList<tubalyx::WellFlags> flags;        // one per presence answer, in order
  };

  SimulatedInstrument(const QString& scenario, double timeScale) {
    QFile file(dir_.filePath("scenario.ini"));
    file.open(QIODevice::WriteOnly);
    file.write(scenario.toUtf8());
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TUBALYX_TIME_SCALE", QString::number(timeScale));
    process_.setProcessEnvironment(env);
    process_.start(TUBALYX_SIM_PATH, {file.fileName(), "--link", device(), "--trace", dir_.filePath("trace")});
    process_.waitForReadyRead(10000);
    started_ = process_.readLine().trimmed() == device().toLocal8Bit();
  }
  ~SimulatedInstrument() {
    process_.terminate();
    process_.waitForFinished(3000);
  }

  bool started() const { return started_; }
  QString device() const { return dir_.filePath("com"); }
  bool running() { return process_.state() == QProcess::Running; }

  Sent sent() const {
    Sent result;
    QFile trace(dir_.filePath("trace"));
    trace.open(QIODevice::ReadOnly);
    for (const QByteArray& line : trace.readAll().split('\n')) {
      if (line.startsWith("R ")) {
        const QList<QByteArray> values = line.split(' ').mid(2);
        tubalyx::WellReadings r{};
        for (int i = 0; i < values.size() && i < tubalyx::kWellCount; ++i) r[i] = values[i].toInt();
        result.readings << r;
      } else if (line.startsWith("P ")) {
        tubalyx::WellFlags f{};
        for (int i = 0; i < tubalyx::kWellCount; ++i) f[i] = line.at(2 + i) == '1';
        result.flags << f;
      }
    }
    return result;
  }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  bool started_ = false;
};

// Runs the event loop until done() holds or the time is up; true when done.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  QTimer wake;  // so that waiting for events never outlasts the time limit
  wake.start(10);
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}
