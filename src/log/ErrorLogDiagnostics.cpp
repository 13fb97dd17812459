/*
 * Routes each line noted through the shared Diagnostics object to AppendErrorLine, using one sink
 * created on first use.
 */
#include "log/ErrorLogDiagnostics.h"

#include "log/TextLog.h"

namespace tubalyx {

namespace {
class ErrorLogSink final : public Diagnostics {
 public:
  void note(const QString& line) override { AppendErrorLine(line); }
};
}  // namespace

Diagnostics& ErrorLogDiagnostics() {
  static ErrorLogSink sink;
  return sink;
}

}  // namespace tubalyx
