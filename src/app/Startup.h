#pragma once
// Program start before the main window is shown: working folder, operation log, results
// database (creation, compaction, upgrades), site settings, folders, and the question
// about curve files waiting in the drop folder.
#include <QList>
#include <memory>

#include "base/DataPaths.h"
#include "app/PrintScales.h"
#include "app/SiteSettings.h"

namespace tubalyx {

class OperationLog;
class Prompter;
class ResultsDatabase;

struct StartupOutcome {
  StartupOutcome();
  ~StartupOutcome();
  StartupOutcome(StartupOutcome&&) noexcept;

  bool ok = false;  // false: the user was told why and the program must end
  std::unique_ptr<OperationLog> log;
  std::unique_ptr<ResultsDatabase> database;
  SiteSettings settings;
  PrintScales printScales;
  bool importWaitingCurves = false;  // Yes to the drop-folder question
};

StartupOutcome RunStartup(const DataPaths& paths, Prompter& prompter);

// True when the folder holds no entry (missing folders hold none either).
bool FolderIsEmpty(const QString& folder);

}  // namespace tubalyx
