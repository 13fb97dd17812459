#include "log/TextLog.h"

#include "base/Clock.h"
#include "base/NarrowText.h"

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

void appendStamped(const QString& fileName, const QString& text) {
  const Clock& clock = target().clock ? *target().clock : SystemClock::instance();
  NarrowText::appendLine(target().folder + "/" + fileName, TextLogStamp(clock.now()) + text);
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
