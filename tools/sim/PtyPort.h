#pragma once
// The instrument's end of a pseudo-terminal. The program opens the other end as its serial
// port. The simulator keeps that end open itself too, so the program may close and reopen
// it (as its port search does) without the line breaking.
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>

namespace sim {

class PtyPort : public QObject {
  Q_OBJECT
 public:
  // Throws std::runtime_error when no pseudo-terminal can be had or the link cannot be made.
  explicit PtyPort(const QString& linkPath = {});
  ~PtyPort() override;

  QString devicePath() const { return linkPath_.isEmpty() ? slavePath_ : linkPath_; }
  void write(const QByteArray& bytes);
  // The cable is pulled: both ends close and the link disappears.
  void vanish();
  // Plugged in again: a new terminal behind the same link (throws as the constructor does).
  void reappear();
  bool gone() const { return master_ < 0; }

 signals:
  void received(const QByteArray& bytes);

 private:
  void openTerminal();
  void onReadable();

  int master_ = -1;
  int heldSlave_ = -1;
  QString slavePath_;
  QString linkPath_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace sim
