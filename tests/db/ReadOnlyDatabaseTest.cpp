// A results database the program may not write to is said to be read-only, and where; it is
// not taken for a failed upgrade. The start runs in a child process under an unprivileged user
// when the tests run as root, since root may write to any file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StartError.h"
#include "TempDataFolder.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

constexpr uid_t kNobody = 65534;

// The start's message, as an unprivileged user would get it.
QString StartErrorAsUser(const DataPaths& paths) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::getuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    ResultsDatabase results(paths);
    const QByteArray text = StartError(results).toUtf8();
    (void)!::write(fds[1], text.constData(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  QByteArray text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return QString::fromUtf8(text);
}

void Chmod(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

TEST(ReadOnlyDatabase, IsToldAsReadOnlyWithItsPlaceNotAsAFailedUpgrade) {
  TempDataFolder folder;
  {
    ResultsDatabase results(folder.paths());
    ASSERT_EQ(StartError(results), "");
  }
  const QString file = folder.paths().resultsDatabase();
  const QString dbFolder = folder.paths().databaseFolder();
  Chmod(folder.root(), 0755);

  Chmod(dbFolder, 0777);
  Chmod(file, 0444);
  QString error = StartErrorAsUser(folder.paths());
  EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
  EXPECT_TRUE(error.contains("文件为只读")) << error.toStdString();
  EXPECT_FALSE(error.contains("升级")) << error.toStdString();

  Chmod(file, 0666);
  Chmod(dbFolder, 0555);
  error = StartErrorAsUser(folder.paths());
  EXPECT_TRUE(error.contains("所在文件夹 " + QDir::toNativeSeparators(dbFolder) + " 为只读")) << error.toStdString();
  Chmod(dbFolder, 0700);
}

}  // namespace
