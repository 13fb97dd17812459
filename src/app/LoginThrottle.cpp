/*
 * Works out the login wait from a stored failure count and the failure time text that TimeText
 * writes.
 */
#include "app/LoginThrottle.h"

#include <algorithm>

namespace tubalyx {

int LoginThrottle::SecondsToWait(int failuresInRow, const QString& lastFailureUtc, const QDateTime& now) {
  if (!StartsWait(failuresInRow)) return 0;
  const QDateTime last = QDateTime::fromString(lastFailureUtc, Qt::ISODateWithMs);
  if (!last.isValid()) return 0;
  // Example: a failure 2.5 s ago leaves 2500 ms, which rounds up to 3 s. A failure time in the
  // future clamps to 5 s.
  const qint64 ms = std::clamp<qint64>(now.msecsTo(last.addSecs(kWaitSeconds)), 0, kWaitSeconds * 1000);
  return static_cast<int>((ms + 999) / 1000);
}

QString LoginThrottle::TimeText(const QDateTime& now) { return now.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace tubalyx
