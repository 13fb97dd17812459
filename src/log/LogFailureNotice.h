#pragma once
// A log entry that cannot be written (disk full, file damaged or taken away) is lost: the user
// is told once per session, not at every entry. The listener is called at the first failure
// only; it must not wait on the user (the windows show the message after the current tick).
#include <QString>
#include <functional>

namespace tubalyx {

void SetLogFailureListener(std::function<void(const QString& message)> listener);
// Called by the logs themselves when a write failed.
void ReportLogWriteFailure(const QString& file, const QString& reason);
// A new session: the next failure is told again.
void ResetLogFailureNotice();

}  // namespace tubalyx
