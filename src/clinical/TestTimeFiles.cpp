#include "clinical/TestTimeFiles.h"

#include <QDir>
#include <QFileInfo>

#include "base/DataPaths.h"

namespace tubalyx {

namespace {

constexpr int kMonthTestTimeLength = 13;  // "YYYY-MM-DD_hh" at least

// A stored path as a path here, or empty when it is empty or leads out of DataBaseFiles.
QString InsideDatabaseFolder(const DataPaths& paths, const QString& stored) {
  if (stored.trimmed().isEmpty()) return {};
  const QString path = QDir::cleanPath(paths.fromStoredPath(stored.trimmed()));
  return path.startsWith(QDir::cleanPath(paths.databaseFolder()) + QLatin1Char('/')) ? path : QString();
}

}  // namespace

bool IsSpecificTestTime(const QString& listText) {
  return !listText.isEmpty() && !listText.contains(QStringLiteral("不"));
}

QString TestTimeDataFile(const DataPaths& paths, const QString& testTime) {
  QString name = testTime;
  name.remove(QLatin1Char(':'));
  QString folder = testTime.size() < kMonthTestTimeLength ? QStringLiteral("error") : testTime.mid(0, 4) + testTime.mid(5, 2);
  // A stored text never leads out of the clinical folder.
  for (QString* part : {&name, &folder}) part->replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return paths.clinicalDataFolder() + QLatin1Char('/') + folder + QLatin1Char('/') + name + QStringLiteral(".dat");
}

QString RunDataFile(const DataPaths& paths, const QString& testTime, const QString& storedPath) {
  const QString stored = InsideDatabaseFolder(paths, storedPath);
  if (!stored.isEmpty() && QFileInfo(stored).isFile()) return stored;
  return TestTimeDataFile(paths, testTime);
}

QString RunFolder(const DataPaths& paths, const QString& testTime, const QString& storedPath) {
  const QString stored = InsideDatabaseFolder(paths, storedPath);
  return QFileInfo(stored.isEmpty() ? TestTimeDataFile(paths, testTime) : stored).path();
}

}  // namespace tubalyx
