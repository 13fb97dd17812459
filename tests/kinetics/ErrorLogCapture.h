#pragma once
// Points the error log at a fresh temporary folder for one test and reads back the texts
// written (without their time stamps).
#include <QStringList>

#include "TempDataFolder.h"
#include "base/Clock.h"
#include "base/NarrowText.h"
#include "log/TextLog.h"

class ErrorLogCapture {
 public:
  ErrorLogCapture() : clock_(QDateTime(QDate(2017, 5, 3), QTime(9, 5, 3))) {
    tubalyx::ConfigureTextLogs(folder_.paths().databaseFolder(), &clock_);
  }
  ~ErrorLogCapture() { tubalyx::ConfigureTextLogs("DataBaseFiles"); }

  QStringList lines() const {
    QStringList texts;
    for (const QString& line : tubalyx::NarrowText::readLines(folder_.paths().errorLog()))
      texts << line.mid(QStringLiteral("17-05-03-09:05:03").size());
    return texts;
  }

 private:
  TempDataFolder folder_;
  tubalyx::ManualClock clock_;
};
