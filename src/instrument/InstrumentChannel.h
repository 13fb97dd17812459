#pragma once
// The one seam between the protocol and whatever carries its bytes: the protocol sends single
// command bytes through a CommandSink. Received chunks arrive two ways: the polling machines
// are handed every chunk and put their answers together (PollingMachine::receive), while the
// instrument search reads the last chunk from the run state's reply text. The serial link, the
// tests and a replay of recorded replies all meet here.
#include <QByteArray>

#include "base/RunState.h"

namespace tubalyx {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // Writes exactly one byte; nothing happens when no port is open.
  virtual void send(char command) = 0;
};

// A port the instrument search can try by number (1 to 4).
class PortControl : public CommandSink {
 public:
  virtual bool open(int portNumber) = 0;
  virtual void close() = 0;
  // The device's path when the last open() failed because this user may not open it (not in
  // the group that owns the serial devices); empty otherwise.
  virtual QString refusedDevice() const { return {}; }
};

// A received chunk replaces the reply text, one character per byte.
inline void ReceiveChunk(RunState& state, const QByteArray& chunk) {
  state.replyText = QString::fromLatin1(chunk);
}

}  // namespace tubalyx
