#pragma once
// Slows down guessing at the login: after five wrong passwords in a row under one user name
// every further try waits a few seconds. The count lives with the user's row, so quitting and
// starting again buys no fresh tries. It never locks anyone out for good, so a laboratory
// working at night is never stopped by a forgotten password typed five times.
#include <QDateTime>
#include <QString>

namespace tubalyx {

struct LoginThrottle {
  static constexpr int kFailuresBeforeWait = 5;
  static constexpr int kWaitSeconds = 5;

  // Whole seconds (rounded up) before the next password of a user may be checked, after
  // `failuresInRow` wrong ones, the last at `lastFailureUtc` (ISO 8601); 0 when it may be now.
  // A clock set back never makes the wait longer than one wait.
  static int SecondsToWait(int failuresInRow, const QString& lastFailureUtc, const QDateTime& now);
  // True when this count of wrong passwords in a row makes the next try wait.
  static bool StartsWait(int failuresInRow) { return failuresInRow >= kFailuresBeforeWait; }
  // The time text stored with a wrong password.
  static QString TimeText(const QDateTime& now);
};

}  // namespace tubalyx
