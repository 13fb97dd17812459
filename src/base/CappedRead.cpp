#include "base/CappedRead.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tubalyx {

namespace {

QString TooLarge(qint64 size, qint64 maxBytes) {
  return QStringLiteral("文件过大（%1字节，应不超过%2字节）").arg(size).arg(maxBytes);
}

// The descriptor's checks come after opening, so the file checked is the file read. Opening
// does not wait: a pipe with no writer would otherwise block here.
bool ReadOpened(int fd, qint64 maxBytes, QByteArray* content, QString* problem) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    *problem = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *problem = QStringLiteral("不是普通文件（设备、管道或指向它们的链接）");
    return false;
  }
  if (info.st_size > maxBytes) {
    *problem = TooLarge(info.st_size, maxBytes);
    return false;
  }
  QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *problem = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    filled += got;
  }
  if (filled > maxBytes) {  // grew since it was looked at
    *problem = TooLarge(filled, maxBytes);
    return false;
  }
  bytes.truncate(filled);
  *content = bytes;
  return true;
}

}  // namespace

bool ReadCappedFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* problem) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *problem = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const bool read = ReadOpened(fd, maxBytes, content, problem);
  ::close(fd);
  return read;
}

}  // namespace tubalyx
