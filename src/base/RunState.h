#pragma once
// What every window of one program run shares: who is logged in, the work mode, where the
// instrument was found, and the debug switches. Owned by the main window.
#include <QString>

namespace tubalyx {

enum class WorkMode { Clinical = 0, Product = 1 };

struct RunState {
  QString loginUser;       // empty before the first login; operator of every log entry
  bool loginIsAdmin = false;
  WorkMode workMode = WorkMode::Clinical;
  int instrumentPort = 0;  // 1..4 once the search found the instrument
  QString instrumentSerial;
  QString replyText;       // the instrument's last reply chunk
  bool mainMayClose = true;
  bool rawReplyLogging = false;
  bool scanImportMode = false;
  QString userFolder;      // data folder joined directly with the user name
};

}  // namespace tubalyx
