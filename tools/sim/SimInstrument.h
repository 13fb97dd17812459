#pragma once
// The instrument's side of the protocol: answers each one-byte command as the tube reader
// does, with the faults of the scenario laid over the answers.
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <optional>

#include "Scenario.h"

namespace sim {

class PtyPort;

class SimInstrument : public QObject {
  Q_OBJECT
 public:
  // timeScale: real milliseconds per instrument millisecond. tracePath: where the intended
  // readings and flags of every answer are written (empty: nowhere).
  SimInstrument(Scenario scenario, PtyPort& port, double timeScale, const QString& tracePath);

  void onBytes(const QByteArray& bytes);

  // The answers as the instrument builds them, before any fault.
  QByteArray identification() const;
  QByteArray temperatureAnswer() const;
  QByteArray moduleAnswer() const;
  QByteArray readingsAnswer();
  QByteArray presenceAnswer();

 signals:
  void vanished();

 private:
  void onCommand(char command);
  QByteArray answerFor(char command);
  void deliver(QByteArray answer, const Fault* fault);
  void sendLater(const QByteArray& bytes, double instrumentMs);
  const Fault* faultFor(char command, int occurrence) const;
  double uptimeSeconds() const;
  double runSeconds() const;
  bool repeatedReadingsQuestion() const;
  void trace(const QString& line);

  Scenario scenario_;
  PtyPort& port_;
  double timeScale_;
  QElapsedTimer uptime_;
  std::optional<qint64> runStartMs_;  // uptime of the first readings request
  QHash<char, int> occurrences_;
  int readingsAnswered_ = 0;  // readings commands so far, answers lost to a fault included
  char lastPollCommand_ = 0;               // the last of "2", "4" and "6" asked
  QByteArray lastReadings_;               // its answer, before any fault
  qint64 silentUntilMs_ = -1;             // uptime until which nothing is answered
  std::optional<qint64> lastReadingsAtMs_;  // uptime of the last new readings answer
  bool backFromVanish_ = false;             // plugged in again since the last readings answer
  bool settingMode_ = false;
  int wavelength_ = 405;
  QFile traceFile_;
};

}  // namespace sim
