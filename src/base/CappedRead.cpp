#include "base/CappedRead.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <algorithm>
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

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The descriptor's checks come after opening, so the file checked is the file read. Opening
// does not wait: a pipe with no writer would otherwise block here.
bool ReadOpened(int fd, qint64 maxBytes, QByteArray* content, QString* problem) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    *problem = SystemReason(errno);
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
  // Room for what the file holds and one byte more, which tells a file that grew since; a
  // growing file gets more room up to the cap.
  QByteArray bytes(qint64(info.st_size) + 1, Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *problem = SystemReason(errno);
      return false;
    }
    if (got == 0) break;
    filled += got;
    if (filled == bytes.size() && bytes.size() <= maxBytes)
      bytes.resize(std::min<qint64>(bytes.size() * 2, maxBytes + 1));
  }
  if (filled > maxBytes) {  // grew since it was looked at
    *problem = TooLarge(filled, maxBytes);
    return false;
  }
  bytes.truncate(filled);
  *content = bytes;
  return true;
}

// As ReadCappedFile; *openError is the reason opening failed (0 when it did not).
bool OpenAndRead(const QString& path, qint64 maxBytes, QByteArray* content, QString* problem, int* openError) {
  *openError = 0;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *openError = errno;
    *problem = SystemReason(*openError);
    return false;
  }
  const bool read = ReadOpened(fd, maxBytes, content, problem);
  ::close(fd);
  return read;
}

}  // namespace

bool ReadCappedFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* problem) {
  int openError = 0;
  return OpenAndRead(path, maxBytes, content, problem, &openError);
}

FileRead ReadDataFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* message) {
  QString problem;
  int openError = 0;
  if (OpenAndRead(path, maxBytes, content, &problem, &openError)) return FileRead::Read;
  content->clear();
  // A dangling link is no file either, but one that points nowhere is worth telling about.
  if ((openError == ENOENT || openError == ENOTDIR) && !QFileInfo(path).isSymLink()) return FileRead::Missing;
  if (message) *message = UnreadableFileMessage(path, problem);
  return FileRead::Refused;
}

namespace {
const QString kUnreadablePrefix = QStringLiteral("无法读取文件 ");
}

QString UnreadableFileMessage(const QString& path, const QString& reason) {
  return kUnreadablePrefix + QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(path), reason);
}

bool IsUnreadableFileMessage(const QString& message) { return message.startsWith(kUnreadablePrefix); }

}  // namespace tubalyx
