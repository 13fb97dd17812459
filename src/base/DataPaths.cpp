/*
 * Builds every data path from one cleaned root and converts between the backslash form stored in
 * the database (relative to DataBaseFiles) and paths that open here. Each per-file path is
 * DataBaseFiles joined with a fixed name, so changing the root moves the whole tree. createFolders
 * makes the folders; RetryDataFileName derives the next name for a raw-data file whose write
 * failed.
 */
#include "base/DataPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace tubalyx {

// cleanPath drops a trailing slash, so later joins with "/" never double it.
DataPaths::DataPaths(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString DataPaths::defaultRoot() {
  const QString home = qEnvironmentVariable("TUBALYX_HOME");
  if (!home.isEmpty()) return QDir(home).absolutePath();
  return QDir::homePath() + "/.local/share/Tubalyx";
}

QString DataPaths::databaseFolder() const { return root_ + "/DataBaseFiles"; }
QString DataPaths::inDatabaseFolder(const QString& name) const { return databaseFolder() + "/" + name; }
QString DataPaths::resultsDatabase() const { return inDatabaseFolder("Tubalyx_3.mdb"); }
QString DataPaths::exitCopy() const { return inDatabaseFolder("temp.dat"); }
QString DataPaths::logDatabase() const { return inDatabaseFolder("CULog.db"); }
QString DataPaths::errorLog() const { return inDatabaseFolder("error.txt"); }
QString DataPaths::rawReplyLog() const { return inDatabaseFolder("Temp_C.txt"); }
QString DataPaths::settingsFile() const { return inDatabaseFolder("HospitalName.txt"); }
QString DataPaths::printScaleFile() const { return inDatabaseFolder("PrtScale.txt"); }
QString DataPaths::changeReasonsFile() const { return inDatabaseFolder("ChangeReasons.txt"); }
QString DataPaths::clinicalDataFolder() const { return inDatabaseFolder("Clini"); }
QString DataPaths::productDataFolder() const { return inDatabaseFolder("Instr"); }
QString DataPaths::curveDropFolder() const { return inDatabaseFolder("Clinistd"); }
QString DataPaths::standardFolder() const { return root_ + "/Std"; }

QString DataPaths::fromStoredPath(const QString& stored) const {
  QString relative = stored;
  // Backslashes become slashes and every leading slash is dropped, so "\Instr\x.dat" becomes
  // DataBaseFiles/Instr/x.dat rather than an absolute path.
  relative.replace('\\', '/');
  while (relative.startsWith('/')) relative.remove(0, 1);
  return databaseFolder() + "/" + relative;
}

QString DataPaths::toStoredPath(const QString& path) const {
  // DataBaseFiles/Instr/x.dat gives "Instr/x.dat" here and "\Instr\x.dat" once returned.
  QString relative = QDir(databaseFolder()).relativeFilePath(path);
  relative.replace('/', '\\');
  return "\\" + relative;
}

bool DataPaths::createFolders() const {
  QDir dir;
  bool ok = true;
  // mkpath comes first in the &&, so it still runs for every folder after one fails; the result is
  // false if any failed.
  for (const QString& folder : {databaseFolder(), clinicalDataFolder(), productDataFolder(),
                                curveDropFolder(), standardFolder()})
    ok = dir.mkpath(folder) && ok;
  return ok;
}

}  // namespace tubalyx

namespace tubalyx {

QString RetryDataFileName(const QString& path, int counter) {
  const QString extension = QStringLiteral(".dat");
  // A path without ".dat" keeps its whole text and still gets ".dat" appended.
  QString stem = path.endsWith(extension) ? path.chopped(extension.size()) : path;
  const qsizetype at = stem.lastIndexOf(QLatin1Char('@'));
  if (at > stem.lastIndexOf(QLatin1Char('/'))) stem.truncate(at);
  return stem + QLatin1Char('@') + QString::number(counter) + extension;
}

}  // namespace tubalyx
