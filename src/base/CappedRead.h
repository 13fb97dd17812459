#pragma once
// Reads a file whole, refusing what is not a regular file (a link to /dev/zero, a pipe, a
// device) or is larger than the cap (an 8 GB sparse file), so a stray or damaged file in the
// data folder, or one a user picks, can neither exhaust memory nor block the program. Every
// file the program reads goes through here.
#include <QByteArray>
#include <QString>

namespace tubalyx {

// The program's own small files (site settings, print scales, pick lists, tube-plan templates,
// curve files, acceptance criteria) hold a few kilobytes; a run's raw-data file grows with its
// readings and the corrected copies of its records.
inline constexpr qint64 kSmallFileCap = 1024 * 1024;
inline constexpr qint64 kRawDataFileCap = 64 * 1024 * 1024;

// False when the file was not read; *problem then says why in the user's words.
bool ReadCappedFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* problem);

enum class FileRead {
  Read,     // *content holds the whole file
  Missing,  // there is no such file: the caller's default applies, nothing to tell
  Refused,  // not read: *message names the file and the reason
};

FileRead ReadDataFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* message);

// "无法读取文件 <path>：<reason>", the path in the system's form.
QString UnreadableFileMessage(const QString& path, const QString& reason);
bool IsUnreadableFileMessage(const QString& message);

}  // namespace tubalyx
