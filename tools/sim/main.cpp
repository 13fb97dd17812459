// tubalyx-sim: a simulated tube reader on a pseudo-terminal, for demonstrations and tests.
//   tubalyx-sim SCENARIO.ini [--link PATH] [--trace FILE]
// Prints the device path the program should open (PATH when given) on its first line.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

#include "PtyPort.h"
#include "Scenario.h"
#include "SimInstrument.h"

namespace {

// Read by onTerminate inside a signal handler, where a fixed char buffer needs no allocation. It
// stays empty without --link, so nothing is unlinked then.
char linkToRemove[4096] = {};

// Removes the link and ends at once with _exit, skipping Qt's teardown and the destructors.
void onTerminate(int) {
  if (linkToRemove[0]) unlink(linkToRemove);
  _exit(0);
}

// Real milliseconds per instrument millisecond, taken from TUBALYX_TIME_SCALE. A value that does
// not parse, or one that is zero or negative, falls back to 1.0; for example "0.1" runs the
// instrument ten times faster.
double timeScale() {
  bool ok = false;
  const double factor = qEnvironmentVariable("TUBALYX_TIME_SCALE").toDouble(&ok);
  return ok && factor > 0 ? factor : 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationVersion(TUBALYX_VERSION_TEXT);
  QCommandLineParser options;
  options.setApplicationDescription("Simulated kinetic tube reader on a pseudo-terminal.");
  options.addHelpOption();
  options.addVersionOption();
  options.addPositionalArgument("scenario", "scenario file (INI)");
  options.addOption({"link", "make PATH a link to the device", "PATH"});
  options.addOption({"trace", "write the readings and flags of every answer to FILE", "FILE"});
  options.process(app);
  // Exactly one scenario file is required; otherwise help is shown and the exit status is 2.
  if (options.positionalArguments().size() != 1) options.showHelp(2);

  try {
    const sim::Scenario scenario = sim::Scenario::load(options.positionalArguments().first());
    sim::PtyPort port(options.value("link"));
    // Copying at most size−1 bytes keeps the last zero byte from initialization, so the string
    // stays terminated. The handlers are installed only after the port exists.
    std::strncpy(linkToRemove, options.value("link").toLocal8Bit().constData(), sizeof linkToRemove - 1);
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    sim::SimInstrument instrument(scenario, port, timeScale(), options.value("trace"));
    QObject::connect(&port, &sim::PtyPort::received, &instrument, &sim::SimInstrument::onBytes);
    // Quitting is put off by 50 ms after the instrument vanishes, not done at once.
    QObject::connect(&instrument, &sim::SimInstrument::vanished, &app, [] { QTimer::singleShot(50, qApp, &QCoreApplication::quit); });

    // The device path is the first line on stdout, for the controlling program to open.
    QTextStream(stdout) << port.devicePath() << Qt::endl;
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tubalyx-sim: %s\n", e.what());
    return 1;
  }
}
