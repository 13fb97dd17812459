#pragma once
// What the program's own command-line options ask for, decided before any window or display
// is needed: `tubalyx --version` and `--help` must answer on a machine with no screen (a
// package check, a terminal over ssh). Options meant for Qt (-platform, -style …) are left to Qt.
#include <QString>
#include <QStringList>

namespace tubalyx {

struct CommandLineRequest {
  enum class Action { RunProgram, PrintVersion, PrintHelp, RefuseOption };
  Action action = Action::RunProgram;
  QString text;  // what to print: version, help, or the refusal (on standard error)
};

// `arguments` without the program name.
CommandLineRequest ReadCommandLine(const QStringList& arguments);

QString CommandLineHelp();

}  // namespace tubalyx
