#include "base/WholeAppend.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace tubalyx {

namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes everything or returns the errno of the write that stopped short.
int WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;
    data += written;
    left -= written;
  }
  return 0;
}

// Opens the file for appending; *created tells whether this call made it (O_EXCL, so a file
// another writer made at the same moment is never taken for ours).
int OpenForAppend(const QByteArray& name, mode_t newFileMode, bool* created) {
  *created = false;
  for (;;) {
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int made = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
    if (made >= 0 || errno != EEXIST) {
      *created = made >= 0;
      return made;
    }
  }
}

}  // namespace

bool AppendWhole(const QString& path, const QByteArray& bytes, AppendSync sync, QString* error,
                 mode_t newFileMode) {
  const QByteArray name = QFile::encodeName(path);
  bool created = false;
  const int fd = OpenForAppend(name, newFileMode, &created);
  if (fd < 0) {
    if (error) *error = Reason(errno);
    return false;
  }
  struct stat before {};
  int failure = ::fstat(fd, &before) == 0 ? 0 : errno;
  if (failure == 0) failure = WriteAll(fd, bytes);
  if (failure == 0 && sync == AppendSync::Yes && ::fsync(fd) != 0) failure = errno;
  // The cut-back goes straight to the descriptor: nothing buffered is written again first.
  if (failure != 0 && S_ISREG(before.st_mode)) (void)::ftruncate(fd, before.st_size);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  // A file this append made and could not fill is no file at all: left behind empty it would
  // look like a run's data file that lost everything (the "@" retry names included).
  if (failure != 0 && created) (void)::unlink(name.constData());
  if (failure != 0 && error) *error = Reason(failure);
  return failure == 0;
}

}  // namespace tubalyx
