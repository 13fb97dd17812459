/*
 * Holds the fixed help text and scans the arguments in order to decide whether to print the
 * version, print help, refuse an unknown long option, or go on with startup.
 */
#include "app/CommandLine.h"

#include "app/Version.h"

namespace tubalyx {

QString CommandLineHelp() {
  return QStringLiteral(
      "Usage: tubalyx [--version] [--help] [Qt options]\n"
      "Kinetic turbidimetric assays on a 128-well incubating tube reader: acquisition,\n"
      "standard curves, results, quality control and reports.\n"
      "\n"
      "  --version   print the program's version and exit\n"
      "  -h, --help  print this help and exit\n"
      "\n"
      "Environment:\n"
      "  TUBALYX_HOME         data folder (default ~/.local/share/Tubalyx)\n"
      "  TUBALYX_COM1..COM4   device searched as COM1..COM4 (default: the machine's\n"
      "                       serial devices, /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*)\n"
      "\n"
      "See tubalyx(1).\n");
}

CommandLineRequest ReadCommandLine(const QStringList& arguments) {
  // The first match wins: "--bogus --version" is refused, but "--version --bogus" prints the
  // version. Short options other than -h, and arguments without a leading "--", are passed over,
  // so Qt options still get through.
  for (const QString& argument : arguments) {
    if (argument == "--version") return {CommandLineRequest::Action::PrintVersion, "tubalyx " + FileVersionText() + "\n"};
    if (argument == "--help" || argument == "-h") return {CommandLineRequest::Action::PrintHelp, CommandLineHelp()};
    // Long options are ours; a mistyped one must not start a laboratory program silently.
    if (argument.startsWith("--"))
      return {CommandLineRequest::Action::RefuseOption,
              "tubalyx: unknown option " + argument + "\nTry 'tubalyx --help'.\n"};
  }
  // With nothing matched, a default-constructed request is returned.
  return {};
}

}  // namespace tubalyx
