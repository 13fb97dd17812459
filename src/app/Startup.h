#pragma once
// Program start before the main window is shown: working folder, operation log, results
// database (creation, compaction, upgrades), site settings, folders, and the question
// about curve files waiting in the drop folder. A data folder already in use by another
// program is said so, and the user quits or goes on read-only.
#include <QList>
#include <memory>

#include "base/DataPaths.h"
#include "app/PrintScales.h"
#include "base/SiteSettings.h"

namespace tubalyx {

class InstanceLock;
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
  // The data folder is held by this program for the whole run (released with the outcome).
  std::unique_ptr<InstanceLock> folderLock;
  // Another program holds the data folder and the user chose to go on: this one only looks
  // (no acquisition, storing, editing or deleting), and leaves the start-up work to the holder.
  bool readOnly = false;
};

StartupOutcome RunStartup(const DataPaths& paths, Prompter& prompter);

// True when the folder holds no entry (missing folders hold none either).
bool FolderIsEmpty(const QString& folder);

}  // namespace tubalyx
