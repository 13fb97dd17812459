// One program per data folder: the lock names its live holder, and the lock of a program that
// died on this machine is taken over. The dead holder is a real child process that took the
// lock and ended without giving it back, as a killed program does.
#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <algorithm>
#include <QSysInfo>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDataFolder.h"
#include "app/InstanceLock.h"

using namespace tubalyx;

namespace {

// The id of a process that held the lock and is gone (0 when the child could not be made).
qint64 LockHeldByADeadProcess(const DataPaths& paths) {
  const pid_t child = ::fork();
  if (child == 0) {
    InstanceLock lock(paths);
    ::_exit(lock.acquire() == InstanceLock::State::Held ? 0 : 1);  // no destructor: the lock stays
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return child;
}

}  // namespace

TEST(InstanceLock, ALiveHolderIsNamedAndTheFolderIsFreeAgainWhenItEnds) {
  TempDataFolder folder;
  {
    InstanceLock first(folder.paths());
    ASSERT_EQ(first.acquire(), InstanceLock::State::Held);
    InstanceLock second(folder.paths());
    EXPECT_EQ(second.acquire(), InstanceLock::State::InUse);
    EXPECT_EQ(second.holderPid(), ::getpid());
    EXPECT_EQ(second.holderHost(), QSysInfo::machineHostName());
    EXPECT_EQ(second.path(), folder.paths().databaseFolder() + "/Tubalyx.lock");
  }
  InstanceLock later(folder.paths());
  EXPECT_EQ(later.acquire(), InstanceLock::State::Held);
}

TEST(InstanceLock, TheLockOfAProgramThatDiedIsTakenOver) {
  TempDataFolder folder;
  const qint64 dead = LockHeldByADeadProcess(folder.paths());
  ASSERT_NE(dead, 0);
  ASSERT_TRUE(QFile::exists(folder.paths().databaseFolder() + "/Tubalyx.lock"));
  InstanceLock next(folder.paths());
  EXPECT_EQ(next.acquire(), InstanceLock::State::Held);
  InstanceLock third(folder.paths());
  EXPECT_EQ(third.acquire(), InstanceLock::State::InUse);
  EXPECT_EQ(third.holderPid(), ::getpid());
}

// Two programs started in the same moment on one folder: exactly one of them gets it.
TEST(InstanceLock, OfTwoProgramsStartedTogetherOnlyOneHoldsTheFolder) {
  TempDataFolder folder;
  pid_t children[2] = {};
  for (pid_t& child : children) {
    child = ::fork();
    if (child == 0) {
      InstanceLock lock(folder.paths());
      const InstanceLock::State state = lock.acquire();
      ::usleep(500'000);  // both stay alive while the other one tries
      ::_exit(static_cast<int>(state));
    }
    ASSERT_GT(child, 0);
  }
  QList<int> states;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    states << WEXITSTATUS(status);
  }
  std::sort(states.begin(), states.end());
  EXPECT_EQ(states, QList<int>({static_cast<int>(InstanceLock::State::Held), static_cast<int>(InstanceLock::State::InUse)}));
}
