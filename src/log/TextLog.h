#pragma once
// The error log (error.txt) and the raw-reply log (Temp_C.txt): narrow code page, CR LF,
// only ever appended to, each line the time as yy-MM-dd-hh:mm:ss directly followed by the text.
// Each line is opened, written and closed on its own, so a crash loses at most that line; a
// line that cannot be written is told once per session (LogFailureNotice). New files are
// owner-only: error lines may name patients.
#include <QDateTime>
#include <QString>

namespace tubalyx {

class Clock;

// Points both logs at a database folder (default: DataBaseFiles below the working folder)
// and, for tests, at a clock of their own (nullptr: the system clock).
void ConfigureTextLogs(const QString& databaseFolder, const Clock* clock = nullptr);

void AppendErrorLine(const QString& text);
void AppendRawReply(const QString& text);

// "17-05-03-09:05:03" for 3 May 2017, 9:05:03 (24-hour clock).
QString TextLogStamp(const QDateTime& when);

}  // namespace tubalyx
