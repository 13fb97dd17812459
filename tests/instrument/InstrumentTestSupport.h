#pragma once
// Shared pieces of the instrument tests: a command sink that records what was sent and
// well-formed instrument answers (the log capture is the one of every test folder).
#include <QByteArray>
#include <QStringList>

#include "LogCapture.h"
#include "QtPrinters.h"
#include "instrument/InstrumentChannel.h"

class RecordingSink final : public tubalyx::CommandSink {
 public:
  void send(char command) override { sent += command; }
  QByteArray sent;
};

// A well-formed answer to "4": an optional header, then data segments of eight readings.
inline QString ReadingsReply(int segments, bool header, int firstReading = 1000) {
  QString reply = header ? QStringLiteral("$HEADER-0123456789#") : QString();
  int value = firstReading;
  for (int k = 0; k < segments; ++k) {
    reply += u'$';
    for (int group = 0; group < 8; ++group) reply += QStringLiteral("%1,").arg(value++, 5, 10, QChar(u'0'));
    reply += u'#';
  }
  return reply + u'*';
}

// An answer to "6" with the given flags ("1010..."), comma-separated, ending with "*".
inline QString PresenceReply(const QString& flags) {
  QStringList items;
  for (QChar c : flags) items << QString(c);
  return items.join(u',') + u'*';
}
