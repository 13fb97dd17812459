#include "curves/ClearFolder.h"

#include <QDirIterator>
#include <QFile>

namespace tubalyx {

bool ClearFolder(const QString& folder) {
  bool allRemoved = true;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!QFile::remove(path)) allRemoved = false;
  }
  return allRemoved;
}

}  // namespace tubalyx
