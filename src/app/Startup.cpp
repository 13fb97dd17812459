#include "app/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "clinical/SiteSettingsFile.h"
#include "base/Prompter.h"
#include "clinical/UnstoredRecords.h"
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
  out.log = OpenOperationLog(paths.logDatabase(), prompter);
  if (out.log) InstallOperationLog(out.log.get());
  return out.log != nullptr;
}

bool openResults(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  try {
    out.database = std::make_unique<ResultsDatabase>(paths);
    const StartupReport report = out.database->start();
    if (!report.compactionError.isEmpty()) AppendErrorLine("数据库压缩失败：" + report.compactionError);
  } catch (const std::exception& e) {
    out.database.reset();
    prompter.error(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

// The folders every run writes into; those that are not usable folders after the attempt to
// make them.
QStringList FoldersNotMade(const DataPaths& paths) {
  QStringList notMade;
  for (const QString& folder : {paths.databaseFolder(), paths.clinicalDataFolder(), paths.productDataFolder(),
                                paths.curveDropFolder(), paths.standardFolder()}) {
    const bool made = QDir().mkpath(folder);
    const QFileInfo info(folder);
    if (!made || !info.isDir() || !info.isWritable()) notMade << QDir::toNativeSeparators(folder);
  }
  return notMade;
}

// "数据初始化完成..." is said only when the start-up work succeeded; a data folder that cannot
// be made is named instead, since results of this run could not be kept there.
void TellStartupDone(const DataPaths& paths, Prompter& prompter) {
  const QStringList notMade = FoldersNotMade(paths);
  if (notMade.isEmpty()) {
    prompter.information("数据初始化完成...");
    return;
  }
  AppendErrorLine("建立数据子文件夹失败：" + notMade.join("; "));
  prompter.error("数据初始化未完成：以下文件夹无法建立或无法写入，检测数据将无法保存：\n" + notMade.join("\n") +
                 "\n请检查这些文件夹（同名文件或权限）后重新启动软件。");
}

// A settings file that cannot be read is taken as missing for this run; the user learns which
// file it is, and the next change of those settings writes a proper file in its place.
void TellUnreadable(const QString& unreadable, Prompter& prompter) {
  if (unreadable.isEmpty()) return;
  AppendErrorLine(unreadable);
  prompter.warning(unreadable + QStringLiteral("\n本次按没有该文件处理，请检查或删除该文件。"));
}

void ReadSettingsFiles(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  QString unreadable;
  ReadSiteSettings(out.settings, paths.settingsFile(), &unreadable);
  TellUnreadable(unreadable, prompter);
  unreadable.clear();
  out.printScales.read(paths.printScaleFile(), &unreadable);
  TellUnreadable(unreadable, prompter);
}

}  // namespace

StartupOutcome RunStartup(const DataPaths& paths, Prompter& prompter) {
  StartupOutcome out;
  if (!enterDataFolder(paths, prompter) || !openLogs(paths, out, prompter) || !openResults(paths, out, prompter))
    return out;
  ReadSettingsFiles(paths, out, prompter);
  TellStartupDone(paths, prompter);
  OfferUnstoredRecords(out.database->db(), paths, prompter, SystemClock::instance());
  if (!FolderIsEmpty(paths.curveDropFolder()))
    out.importWaitingCurves = prompter.question("发现有新曲线可以导入，是否需要导入？");
  out.ok = true;
  return out;
}

}  // namespace tubalyx
