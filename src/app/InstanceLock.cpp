#include "app/InstanceLock.h"


namespace tubalyx {

namespace {
QString LockPath(const DataPaths& paths) { return paths.databaseFolder() + "/Tubalyx.lock"; }
}  // namespace

InstanceLock::InstanceLock(const DataPaths& paths) : path_(LockPath(paths)), file_(path_) {
  // A run lasts hours: only a dead holder makes a lock stale, never the lock's age.
  file_.setStaleLockTime(0);
}

InstanceLock::State InstanceLock::acquire() {
  if (file_.tryLock(0)) return State::Held;
  switch (file_.error()) {
    case QLockFile::LockFailedError: {
      QString appName;
      if (!file_.getLockInfo(&holderPid_, &holderHost_, &appName)) {
        holderPid_ = 0;
        holderHost_.clear();
      }
      return State::InUse;
    }
    case QLockFile::PermissionError: error_ = "没有写权限"; break;
    default: error_ = "无法写入"; break;
  }
  return State::Failed;
}

}  // namespace tubalyx
