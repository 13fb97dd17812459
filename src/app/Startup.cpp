#include "app/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "app/ChainLinks.h"
#include "app/InstanceLock.h"
#include "clinical/SiteSettingsFile.h"
#include "base/Prompter.h"
#include "clinical/FactorCheck.h"
#include "clinical/UnstoredRecords.h"
#include "db/AuditActions.h"
#include "db/AuditTrail.h"
#include "db/ResultsDatabase.h"
#include "db/Sqlite.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"

namespace tubalyx {

StartupOutcome::StartupOutcome() = default;
// The installed log must never outlive the object that owns it.
StartupOutcome::~StartupOutcome() {
  if (log) InstallOperationLog(nullptr);
  if (log && database) UnlinkChainHeads();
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

QString InUseText(const InstanceLock& lock, const DataPaths& paths) {
  const QString holder = lock.holderPid() > 0
                             ? QString("计算机 %1 上的进程 %2").arg(lock.holderHost()).arg(lock.holderPid())
                             : QString("另一个程序");
  return "数据文件夹 " + QDir::toNativeSeparators(paths.root()) + " 正被" + holder +
         "使用。\n两个程序同时使用同一数据文件夹会共用检测时间和原始数据文件，造成数据重复或丢失。\n"
         "选“是”以只读方式继续：只能查看和打印，不能采集、存储、修改或删除数据；选“否”退出。\n"
         "如确认那个程序已不在运行（例如在另一台计算机上已关闭），可删除锁文件 " +
         QDir::toNativeSeparators(lock.path()) + " 后重新启动。";
}

// The folder is taken for this run, or the user chooses between quitting and looking only.
bool holdDataFolder(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  out.folderLock = std::make_unique<InstanceLock>(paths);
  switch (out.folderLock->acquire()) {
    case InstanceLock::State::Held: return true;
    case InstanceLock::State::InUse:
      out.readOnly = prompter.question(InUseText(*out.folderLock, paths));
      return out.readOnly;
    case InstanceLock::State::Failed: break;
  }
  prompter.error("无法建立锁文件 " + QDir::toNativeSeparators(out.folderLock->path()) + "（" +
                 out.folderLock->error() + "），无法确认是否有其他程序正在使用该数据文件夹。请检查该文件夹的权限后重新启动软件。");
  return false;
}

bool openLogs(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  out.log = OpenOperationLog(paths.logDatabase(), prompter);
  if (out.log) InstallOperationLog(out.log.get());
  return out.log != nullptr;
}

bool openResults(const DataPaths& paths, StartupOutcome& out, Prompter& prompter) {
  try {
    out.database = std::make_unique<ResultsDatabase>(paths);
    const StartupReport report = out.database->start(out.readOnly);
    if (!report.compactionError.isEmpty()) AppendErrorLine("数据库压缩失败：" + report.compactionError);
  } catch (const std::exception& e) {
    out.database.reset();
    prompter.error(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

// Once the heads are linked again, each file records the other's present head, so the next start
// would find the chains whole: the break is kept as a row of the trail itself, where no later
// start loses it (error.txt is a plain file anyone can edit).
void RecordBreaksInTrail(Database& results, const QStringList& broken) {
  std::vector<AuditEntry> rows;
  const AuditActor actor{QStringLiteral("启动检查"), {}, QDateTime::currentDateTime()};
  for (const QString& line : broken)
    rows.push_back(AuditRow(actor, audit::kIntegrityBreak, QStringLiteral("AuditTrail"), QStringLiteral("完整性检查"),
                            {}, {}, line));
  try {
    Transaction transaction(results);
    AppendAuditRows(results, rows);
    transaction.commit();
  } catch (const SqliteError& e) {
    AppendErrorLine("完整性检查结果未能记入审计追踪：" + e.text());
  }
}

// A broken chain is told and written down; the program goes on.
void CheckAndLinkChains(OperationLog& log, Database& results, Prompter& prompter, bool readOnly) {
  const QStringList broken = CheckChains(log, results);
  for (const QString& line : broken) AppendErrorLine("完整性检查：" + line);
  if (!broken.isEmpty())
    prompter.warning("审计追踪或操作日志的完整性检查未通过：\n" + broken.join("\n") +
                     "\n\n记录可能已在本程序之外被修改、删除或换成较早的副本。请通知管理员；程序将继续运行。");
  LinkChainHeads(log, results);
  if (!broken.isEmpty() && !readOnly) RecordBreaksInTrail(results, broken);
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
  if (!enterDataFolder(paths, prompter) || !holdDataFolder(paths, out, prompter) || !openLogs(paths, out, prompter) ||
      !openResults(paths, out, prompter))
    return out;
  CheckAndLinkChains(*out.log, out.database->db(), prompter, out.readOnly);
  ReadSettingsFiles(paths, out, prompter);
  TellRefusedFactors(out.settings, paths.settingsFile(), prompter, kFactorsHoldBackResults);
  TellStartupDone(paths, prompter);
  out.ok = true;
  if (out.readOnly) return out;  // storing and importing are the holding program's work
  OfferUnstoredRecords(out.database->db(), paths, prompter, SystemClock::instance());
  if (!FolderIsEmpty(paths.curveDropFolder()))
    out.importWaitingCurves = prompter.question("发现有新曲线可以导入，是否需要导入？");
  return out;
}

}  // namespace tubalyx
