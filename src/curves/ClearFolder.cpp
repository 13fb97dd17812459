/*
 * Walks the folder tree and removes every file it lists, hidden and system ones included, unless
 * it is kept; folders remain.
 */
#include "curves/ClearFolder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tubalyx {

bool ClearFolder(const QString& folder, const QSet<QString>& keep) {
  bool allRemoved = true;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Paths in keep are matched against absolute paths, so a relative entry in keep never matches.
    if (keep.contains(QFileInfo(path).absoluteFilePath())) continue;
    if (!QFile::remove(path)) allRemoved = false;
  }
  return allRemoved;
}

}  // namespace tubalyx
