#pragma once
// The search of COM1 to COM4 for the instrument, started by the main window's acquisition
// button. Every 500 ms (scaled) one step: open a port, send "n", look at the reply; after
// COM4 one last look for a late answer. The window shows scanText() in its scan panel while
// searching() is true (and refuses to close meanwhile), and re-enables its controls when
// finished(false) comes; on finished(true) the run state holds the port and serial.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "base/RunState.h"

namespace tubalyx {

class PortControl;
class Prompter;

inline const QString kSearchFailedText = QStringLiteral("端口错误或仪器温度未达到37℃！");
// Told after the search when a serial device exists but this user may not open it: the devices
// and the remedy (membership of the group that owns them).
QString SerialPermissionText(const QStringList& devices, const QString& userName);

// The steps of the search at one port, in the order they come; after COM4's check, one last
// look for a late answer ends the search.
enum class SearchStep {
  Stopped = 0,
  Open = 1,      // the next step opens the port
  Identify = 2,  // the next step sends "n"
  Check = 3,     // the next step reads the answer
  LastLook = 4,  // the next step reads a late answer from COM4 and ends the search
};

class InstrumentSearch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kStepMs = 500;

  InstrumentSearch(RunState& state, PortControl& port, Prompter& prompter, QObject* parent = nullptr);

  // Begins the search; its steps then follow on the timer (or on step() calls in tests).
  void start();
  void step();
  bool searching() const { return step_ != SearchStep::Stopped; }
  QString scanText() const { return scanText_; }

 signals:
  void scanTextChanged(const QString& text);
  void finished(bool found);

 private:
  void tryOpen();
  bool checkReply();
  void nextPort();
  void finish(bool found);
  void tellNotFound();

  RunState& run_;
  PortControl& port_;
  Prompter& prompter_;
  QTimer timer_;
  SearchStep step_ = SearchStep::Stopped;
  int portNumber_ = 1;  // the port the step is about
  QString scanText_;
  QStringList refusedDevices_;  // ports that exist but this user may not open
};

}  // namespace tubalyx
