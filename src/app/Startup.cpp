#include "app/Startup.h"

#include <QDir>

#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "db/Sqlite.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

namespace tubalyx {

StartupOutcome::StartupOutcome() = default;
// The installed log must never outlive the object that owns it.
StartupOutcome::~StartupOutcome() {
  if (log) InstallOperationLog(nullptr);
}
StartupOutcome::StartupOutcome(StartupOutcome&&) noexcept = default;

bool FolderIsEmpty(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

namespace {

// The data folder of a new installation is made here; an existing one is only entered.
bool enterDataFolder(const DataPaths& paths, Prompter& prompter) {
  if (!QDir().mkpath(paths.databaseFolder()) || !QDir::setCurrent(paths.root())) {
    prompter.error("无法建立数据文件夹 " + paths.databaseFolder());
    return false;
  }
  ConfigureTextLogs(paths.databaseFolder());
  return true;
}

bool openLogs(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  try {
    out.log = std::make_unique<OperationLog>(paths.logDatabase());
    InstallOperationLog(out.log.get());
    return true;
  } catch (const SqliteError& e) {
    prompter.error("无法打开操作日志数据库 " + paths.logDatabase() + "：\n" + e.text());
    return false;
  }
}

bool openResults(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  try {
    out.database = std::make_unique<ResultsDatabase>(paths);
    out.database->start();
  } catch (const std::exception& e) {
    out.database.reset();
    prompter.error(QString::fromUtf8(e.what()));
    return false;
  }
  prompter.information("数据初始化完成...");
  return true;
}

}  // namespace

StartupOutcome RunStartup(const DataPaths& paths, Prompter& prompter) {
  StartupOutcome out;
  if (!enterDataFolder(paths, prompter) || !openLogs(paths, out, prompter) || !openResults(paths, out, prompter))
    return out;
  out.settings.read(paths.settingsFile());
  out.printScales.read(paths.printScaleFile());
  if (!paths.createFolders()) AppendErrorLine("建立数据子文件夹失败");
  if (!FolderIsEmpty(paths.curveDropFolder()))
    out.importWaitingCurves = prompter.question("发现有新曲线可以导入，是否需要导入？");
  out.ok = true;
  return out;
}

}  // namespace tubalyx
