/*
 * Keeps the folder and optional clock of both text logs in one function-local instance that
 * ConfigureTextLogs replaces and every append reads. An append joins the folder and file name,
 * puts the chosen clock's stamp before the text, narrows it, ends it with CR LF and appends it
 * without sync. A refused write goes to ReportLogWriteFailure with its reason.
 */
#include "log/TextLog.h"

#include "base/Clock.h"
#include "base/NarrowText.h"
#include "base/WholeAppend.h"
#include "log/LogFailureNotice.h"

namespace tubalyx {

namespace {
struct TextLogTarget {
  QString folder = "DataBaseFiles";
  const Clock* clock = nullptr;
};

TextLogTarget& target() {
  static TextLogTarget instance;
  return instance;
}

// A line is written whole or not at all; a lost line is told once per session.
void appendStamped(const QString& fileName, const QString& text) {
  // Only the pointer is stored, so a configured clock must outlive every later append.
  const Clock& clock = target().clock ? *target().clock : SystemClock::instance();
  const QString path = target().folder + "/" + fileName;
  const QByteArray line = NarrowText::encode(TextLogStamp(clock.now()) + text) + "\r\n";
  QString reason;
  if (!AppendWhole(path, line, AppendSync::No, &reason)) ReportLogWriteFailure(path, reason);
}
}  // namespace

void ConfigureTextLogs(const QString& databaseFolder, const Clock* clock) {
  target().folder = databaseFolder;
  target().clock = clock;
}

QString TextLogStamp(const QDateTime& when) { return when.toString("yy-MM-dd-HH:mm:ss"); }

void AppendErrorLine(const QString& text) { appendStamped("error.txt", text); }
void AppendRawReply(const QString& text) { appendStamped("Temp_C.txt", text); }

}  // namespace tubalyx
