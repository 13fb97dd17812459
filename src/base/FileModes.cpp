/*
 * Creates a file with O_EXCL and mode 0600; a file that already exists counts as success and keeps
 * its own mode.
 */
#include "base/FileModes.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tubalyx {

bool CreateOwnerOnlyFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        kOwnerOnlyFileMode);
  if (fd < 0) return errno == EEXIST;
  return ::close(fd) == 0;
}

}  // namespace tubalyx
