#pragma once
// One working program per data folder. Two programs on one folder would share test times and
// raw-data files and store each other's results twice, so the first one holds a lock file in
// DataBaseFiles (its host and process id inside); a later one learns who holds the folder. A
// lock left by a program that died on this machine (crash, power cut, kill) is stale and is
// taken over; one held on another host is never taken, since its process cannot be checked.
#include <QLockFile>
#include <QString>

#include "base/DataPaths.h"

namespace tubalyx {

class InstanceLock {
 public:
  enum class State {
    Held,   // this program holds the folder
    InUse,  // a live program holds it (holderHost(), holderPid())
    Failed  // no lock file could be made (error())
  };

  explicit InstanceLock(const DataPaths& paths);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Tries once, without waiting.
  State acquire();

  QString path() const { return path_; }
  QString holderHost() const { return holderHost_; }
  qint64 holderPid() const { return holderPid_; }
  QString error() const { return error_; }

 private:
  QString path_;
  QLockFile file_;
  QString holderHost_;
  qint64 holderPid_ = 0;
  QString error_;
};

}  // namespace tubalyx
