#pragma once
// Points the error and raw-reply logs at a fresh folder for the life of a test (time stamps from
// a fixed clock) and reads back the texts written, without their time stamps.
#include <QStringList>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "log/TextLog.h"

class LogCapture {
 public:
  LogCapture() { tubalyx::ConfigureTextLogs(folder_.paths().databaseFolder(), &clock_); }
  ~LogCapture() { tubalyx::ConfigureTextLogs("DataBaseFiles"); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList errorLines() const { return texts(folder_.paths().errorLog()); }
  QStringList rawReplies() const { return texts(folder_.paths().rawReplyLog()); }
  const TempDataFolder& folder() const { return folder_; }

 private:
  static QStringList texts(const QString& path) {
    QStringList result;
    for (const QString& line : tubalyx::NarrowText::readLines(path)) result << line.mid(kStampLength);
    return result;
  }
  static constexpr int kStampLength = 17;  // "17-05-12-08:30:15"

  TempDataFolder folder_;
  tubalyx::ManualClock clock_{QDateTime(QDate(2017, 5, 12), QTime(8, 30, 15))};
};
