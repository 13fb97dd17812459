// tubalyx-democurves SCENARIO.ini FOLDER
// Writes, for every glucan or endotoxin curve of the simulator scenario, the lot's curve files
// (LOT_<threshold>.std, ready for DataBaseFiles/Clinistd) and the text a scanner would type for
// the same lot (LOT.code.txt, one line).
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

#include "curves/DemoCurves.h"
#include "curves/DemoScenario.h"

using namespace tubalyx;

namespace {

int Fail(const QString& text) {
  QTextStream(stderr) << "tubalyx-democurves: " << text << "\n";
  return 1;
}

bool WriteCode(const QString& path, const QString& code) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(code.toLatin1() + "\r\n") > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) return Fail("usage: tubalyx-democurves SCENARIO.ini FOLDER");
  QString error;
  const QList<SimulatedCurve> curves = ReadScenarioCurves(args[1], &error);
  if (curves.isEmpty()) return Fail(error.isEmpty() ? "the scenario has no [curves]" : error);
  QTextStream out(stdout);
  for (const SimulatedCurve& curve : curves) {
    const std::optional<DemoLot> lot = DemoLotFor(curve, QDate::currentDate());
    if (!lot) continue;
    const QStringList files = WriteDemoCurveSet(args[2], *lot, &error);
    if (files.isEmpty()) return Fail(error);
    const QString codePath = args[2] + "/" + lot->lot + ".code.txt";
    if (!WriteCode(codePath, DemoScanCode(*lot))) return Fail("cannot write " + codePath);
    out << lot->lot << " (" << lot->item << "): " << files.size() << " curve files, " << codePath << "\n";
  }
  return 0;
}
