/*
 * Gives the simulator a serial line backed by a pseudo-terminal. openTerminal opens a non-blocking
 * master, holds the slave open in raw mode, points an optional fixed link at it and watches the
 * master so incoming bytes go out through received. vanish drops the watcher, closes both ends and
 * removes the link. reappear reopens only when vanish has run, so the link path stays the same
 * across a pull and re-plug. The destructor calls vanish.
 */
#include "PtyPort.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {
// Reads errno when thrown, so it must follow the failing call directly.
[[noreturn]] void fail(const QString& what) {
  throw std::runtime_error((what + ": " + QString::fromLocal8Bit(strerror(errno))).toStdString());
}
}  // namespace

PtyPort::PtyPort(const QString& linkPath) : linkPath_(linkPath) { openTerminal(); }

void PtyPort::reappear() {
  if (master_ < 0) openTerminal();
}

void PtyPort::openTerminal() {
  // Non-blocking, so neither onReadable nor write can stall the event loop.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0) fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("grantpt/unlockpt");
  slavePath_ = QString::fromLocal8Bit(ptsname(master_));
  heldSlave_ = ::open(slavePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
  if (heldSlave_ < 0) fail("open " + slavePath_);
  // Raw from the start: no echo of commands, no line-end translation.
  termios tio{};
  // Raw settings are applied through the held slave descriptor, so they are in place before the
  // program opens the other end.
  tcgetattr(heldSlave_, &tio);
  cfmakeraw(&tio);
  tcsetattr(heldSlave_, TCSANOW, &tio);
  if (!linkPath_.isEmpty()) {
    // symlink fails when the path exists, so any old link is removed first.
    QFile::remove(linkPath_);
    if (symlink(slavePath_.toLocal8Bit().constData(), linkPath_.toLocal8Bit().constData()) != 0)
      fail("symlink " + linkPath_);
  }
  notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &PtyPort::onReadable);
}

PtyPort::~PtyPort() { vanish(); }

void PtyPort::onReadable() {
  char buffer[256];
  // Reads up to 256 bytes per activation; a result of zero or less (nothing there, or an error)
  // emits nothing.
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) emit received(QByteArray(buffer, static_cast<int>(n)));
}

void PtyPort::write(const QByteArray& bytes) {
  if (master_ < 0) return;
  // Nobody reading and the queue full: the bytes are lost, as on a real line.
  if (::write(master_, bytes.constData(), bytes.size()) < 0 && errno != EAGAIN) return;
}

void PtyPort::vanish() {
  if (master_ < 0) return;
  // The watcher is dropped before the descriptors close, so it never watches a closed descriptor.
  notifier_.reset();
  ::close(heldSlave_);
  ::close(master_);
  // Resetting to -1 makes gone() true, lets a second vanish return early and lets reappear open a
  // new terminal.
  heldSlave_ = master_ = -1;
  if (!linkPath_.isEmpty()) QFile::remove(linkPath_);
}

}  // namespace sim
