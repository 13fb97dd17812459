#pragma once
// Where the numerics report the cases they cannot compute (a baseline of zero, a curve without
// a real root, a stored number that is not one). They only describe what happened; the caller
// decides where the lines go: the program appends them to the error log, tests read them back.
#include <QString>
#include <QStringList>

namespace tubalyx {

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void note(const QString& line) = 0;
};

// Keeps the lines in memory, in the order they were noted.
class DiagnosticList final : public Diagnostics {
 public:
  void note(const QString& line) override { lines << line; }
  QStringList lines;
};

}  // namespace tubalyx
