// tubalyx-democurves SCENARIO.ini FOLDER [DATAFOLDER]
// Writes, for every glucan or endotoxin curve of the simulator scenario, the lot's curve files
// (LOT_<threshold>.std, ready for DataBaseFiles/Clinistd) and the text a scanner would type for
// the same lot (LOT.code.txt, one line). With DATAFOLDER, each lot's set is then imported into
// that data folder's results database (created when missing) as the curve import would, so a
// demonstration starts with its curves in place.
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "DemoCurves.h"
#include "DemoScenario.h"
#include "curves/CurveImport.h"
#include "db/ResultsDatabase.h"
#include "log/TextLog.h"

using namespace tubalyx;

namespace {

const QString kUsage = QStringLiteral("usage: tubalyx-democurves SCENARIO.ini FOLDER [DATAFOLDER]");

int Fail(const QString& text) {
  QTextStream(stderr) << "tubalyx-democurves: " << text << "\n";
  return 1;
}

bool WriteCode(const QString& path, const QString& code) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(code.toLatin1() + "\r\n") > 0;
}

// Imports every written set the way the curve-import window does; prints what it was told.
int ImportSets(const QString& dataFolder, const QStringList& firstFiles) {
  const DataPaths paths(dataFolder);
  if (!paths.createFolders()) return Fail("cannot create " + paths.databaseFolder());
  ConfigureTextLogs(paths.databaseFolder());
  try {
    ResultsDatabase database(paths);
    database.start();
    ScriptedPrompter prompter;
    CurveImport import(database.db(), paths, prompter, QStringLiteral("tubalyx-democurves"));
    for (const QString& file : firstFiles) import.importSetOf(file);
    for (const QString& text : prompter.texts()) QTextStream(stdout) << text << "\n";
  } catch (const std::exception& e) {
    return Fail(QString::fromUtf8(e.what()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 2 && (args[1] == "--version" || args[1] == "--help" || args[1] == "-h")) {
    const QString text = args[1] == "--version" ? QStringLiteral("tubalyx-democurves " TUBALYX_VERSION_TEXT) : kUsage;
    QTextStream(stdout) << text << "\n";
    return 0;
  }
  if (args.size() != 3 && args.size() != 4)
    return Fail(kUsage);
  QString error;
  const QList<SimulatedCurve> curves = ReadScenarioCurves(args[1], &error);
  if (curves.isEmpty()) return Fail(error.isEmpty() ? "the scenario has no [curves]" : error);
  QTextStream out(stdout);
  QStringList firstFiles;
  for (const SimulatedCurve& curve : curves) {
    const std::optional<DemoLot> lot = DemoLotFor(curve, QDate::currentDate());
    if (!lot) continue;
    const QStringList files = WriteDemoCurveSet(args[2], *lot, &error);
    if (files.isEmpty()) return Fail(error);
    firstFiles << files.first();
    const QString codePath = args[2] + "/" + lot->lot + ".code.txt";
    if (!WriteCode(codePath, DemoScanCode(*lot))) return Fail("cannot write " + codePath);
    out << lot->lot << " (" << lot->item << "): " << files.size() << " curve files, " << codePath << "\n";
  }
  out.flush();
  return args.size() == 4 ? ImportSets(args[3], firstFiles) : 0;
}
