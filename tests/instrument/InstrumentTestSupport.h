#pragma once
// Shared pieces of the instrument tests: a command sink that records what was sent, and a
// temporary data folder whose error log the tests can read back.
#include <QByteArray>
#include <QStringList>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "instrument/InstrumentChannel.h"
#include "log/TextLog.h"

#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class RecordingSink final : public tubalyx::CommandSink {
 public:
  void send(char command) override { sent += command; }
  QByteArray sent;
};

// Points the error and raw-reply logs at a fresh folder for the life of the test.
class LogFolder {
 public:
  LogFolder() { tubalyx::ConfigureTextLogs(folder_.paths().databaseFolder(), &clock_); }
  ~LogFolder() { tubalyx::ConfigureTextLogs("DataBaseFiles"); }

  // The texts of the error lines, without their time stamps.
  QStringList errorLines() const { return texts(folder_.paths().errorLog()); }
  QStringList rawReplies() const { return texts(folder_.paths().rawReplyLog()); }
  const TempDataFolder& folder() const { return folder_; }

 private:
  static QStringList texts(const QString& path) {
    QStringList result;
    for (const QString& line : tubalyx::NarrowText::readLines(path)) result << line.mid(17);
    return result;
  }
  TempDataFolder folder_;
  tubalyx::ManualClock clock_{QDateTime(QDate(2017, 5, 12), QTime(8, 30, 15))};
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
