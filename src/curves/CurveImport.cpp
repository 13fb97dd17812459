#include "curves/CurveImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "base/ChangeReasons.h"
#include "base/Prompter.h"
#include "curves/ClearFolder.h"
#include "curves/ClinicalCurveAudit.h"
#include "curves/ClinicalCurveFile.h"
#include "curves/CurveDeletion.h"
#include "curves/ScannedCode.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"
#include "log/OperationLog.h"

namespace tubalyx {

namespace {

const QString kCurveFilter = QStringLiteral("标准曲线(*.std)");
const QString kContentError = QStringLiteral("数据文件内容错误！");
const QString kCurveExists = QStringLiteral("此曲线已存在！");
const QString kManualComplete = QStringLiteral("导入完成！程序将关闭，请重新启动软件！");
const QString kStartupComplete = QStringLiteral("导入完成！程序将关闭，请重新启动软件！ ");
const QString kIncompleteSet = QStringLiteral("导入失败，请将所有标曲文件放到同一文件夹后再重新导入！");
const QString kScanWrongLength = QStringLiteral("导入失败,请确认输入法处于\"英文输入法\"状态,然后再次扫描!");
const QString kScannedLotExists = QStringLiteral("本批号标准曲线已经存在,无需导入!");
const QString kScanImported = QStringLiteral("导入成功,请重新启动软件!");
const QString kNoCurrentRow = QStringLiteral("无当前记录，请添加记录");
const QString kAskDelete = QStringLiteral("是否删除？");
constexpr int kNamePrefixLength = 7;

// The "*.std" entries of a folder in name order (the order a folder listing gives them). Links
// to devices, pipes and other special files are listed too, so they can be reported by name.
QStringList CurveFilesIn(const QString& folder) {
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.std")});
  dir.setFilter(QDir::Files | QDir::System);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  QStringList paths;
  for (const QFileInfo& info : dir.entryInfoList()) paths << info.absoluteFilePath();
  return paths;
}

bool SameCurve(const CliniExamStdRow& a, const CliniExamStdRow& b) {
  return a.threshold == b.threshold && a.lot == b.lot;
}

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The name in `folder` under which a file called `name` can be put without replacing another:
// "a.std", else "a_2.std", "a_3.std", ...
QString FreeNameIn(const QString& folder, const QString& name) {
  const QDir dir(folder);
  const QFileInfo info(name);
  QString candidate = dir.filePath(name);
  for (int n = 2; QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink(); ++n)
    candidate = dir.filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
  return candidate;
}

// Empty folders left in the drop folder would make it count as not empty at every start.
void RemoveEmptySubfolders(const QString& folder) {
  const QDir dir(folder);
  for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString path = dir.filePath(sub);
    if (QFileInfo(path).isSymLink()) continue;
    RemoveEmptySubfolders(path);
    dir.rmdir(sub);  // refused by the system while anything is left in it
  }
}

}  // namespace

// One walk over curve files. Each file's curve is staged under its reagent lot, and each lot
// counts its shares; a lot is stored only when its shares add up to exactly 10000 and none of
// its files is damaged (all or nothing per lot). In the manual import, which takes one set,
// any damaged file keeps every lot out.
struct CurveImport::WalkFile {
  QString path;
  FileStep step;
  QString lot;     // line 3, when the file could be read
  QString reason;  // why a damaged file is refused
  int count = 0;   // its place in the walk
};

struct CurveImport::SetWalk {
  using File = WalkFile;

  bool damageSpoilsAll = false;
  QList<CliniExamStdRow> known;                  // stored curves and those staged so far
  QMap<QString, QList<CliniExamStdRow>> staged;  // per lot, stored together at the walk's end
  QMap<QString, QStringList> sources;             // per lot, the file name of each staged row
  QMap<QString, int> counters;
  QList<File> files;

  bool damaged(const QString& lot) const {
    for (const File& f : files)
      if (f.step == FileStep::Invalid && (damageSpoilsAll || f.lot == lot)) return true;
    return false;
  }
  bool complete(const QString& lot) const {
    return counters.value(lot) == ClinicalCurveFile::kCompleteSetShare && !damaged(lot);
  }
  QStringList lotsToStore() const {
    QStringList lots;
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
      if (complete(it.key())) lots << it.key();
    return lots;
  }
  QList<CliniExamStdRow> rowsOf(const QStringList& lots) const {
    QList<CliniExamStdRow> rows;
    for (const QString& lot : lots) rows += staged.value(lot);
    return rows;
  }
  QStringList sourcesOf(const QStringList& lots) const {
    QStringList names;
    for (const QString& lot : lots) names += sources.value(lot);
    return names;
  }
};

CurveImport::CurveImport(Database& db, DataPaths paths, Prompter& prompter, QString user, const Clock& clock)
    : db_(db), paths_(std::move(paths)), prompter_(prompter), user_(std::move(user)), clock_(clock) {}

QString CurveImport::startupImportUser() {
  QString account = qEnvironmentVariable("USER");
  if (account.isEmpty()) account = qEnvironmentVariable("USERNAME");
  return account.isEmpty() ? QStringLiteral("启动导入") : QStringLiteral("启动导入（%1）").arg(account);
}

QString CurveImport::serviceAccessCode() { return QStringLiteral("RVDcal#20717"); }

CurveImport::Gate CurveImport::enterPassword(const QString& text) {
  if (text == ResultsDatabase::defaultAdminPassword()) return Gate::Import;
  if (text == serviceAccessCode()) return Gate::Calibration;
  prompter_.error(QStringLiteral("密码错误！"));
  return Gate::Refused;
}

QList<CliniExamStdRow> CurveImport::curveList() {
  try {
    return LoadCliniExamStd(db_);
  } catch (const SqliteError& e) {
    prompter_.error(QStringLiteral("标准曲线读取失败：") + e.text());
    return {};
  }
}

bool CurveImport::importChosenSet() {
  const QString picked = prompter_.openFile(QStringLiteral("导入标准曲线"), paths_.standardFolder(), kCurveFilter);
  if (picked.isEmpty()) return false;
  return importSetOf(picked);
}

bool CurveImport::importSetOf(const QString& pickedFile) {
  const QFileInfo picked(pickedFile);
  const QString prefix = picked.fileName().left(kNamePrefixLength);
  SetWalk walk;
  walk.damageSpoilsAll = true;
  walk.known = curveList();
  for (const QString& path : CurveFilesIn(picked.absolutePath()))
    if (FileName(path).contains(prefix)) stageFile(walk, path);
  const QStringList stored = storeCompleteLots(walk);
  // Success is said only for what is now in the table.
  for (const SetWalk::File& f : walk.files)
    if (f.step == FileStep::Staged && stored.contains(f.lot))
      prompter_.information(QStringLiteral("第 %1 条标准曲线导入成功！").arg(f.count));
  tellLotsLeftOut(walk, stored);
  if (stored.isEmpty()) return false;
  prompter_.information(kManualComplete);
  return true;
}

QString CurveImport::refusedFolderFor(const QString& dropFolder) {
  return QDir::cleanPath(dropFolder) + QStringLiteral("_refused");
}

// Every lot that is complete and sound is stored; the drop folder then loses exactly the files
// whose curves are in the table (stored now or before). Every other curve file is moved, not
// deleted, to the refused folder beside the drop folder, its reason written to the operation
// log: nothing delivered is lost, and the start-up question does not come back for it.
bool CurveImport::importAtStartup(const QString& folder) {
  SetWalk walk;
  walk.known = curveList();
  for (const QString& path : CurveFilesIn(folder)) stageFile(walk, path);
  const QStringList stored = storeCompleteLots(walk);
  tellLotsLeftOut(walk, stored);
  QList<WalkFile> refused;
  for (const WalkFile& f : walk.files)
    if (f.step == FileStep::Invalid || (f.step == FileStep::Staged && !stored.contains(f.lot))) refused << f;
  const QSet<QString> kept = moveRefusedFiles(walk, refused, stored, folder);
  ClearFolder(folder, kept);
  RemoveEmptySubfolders(folder);
  if (stored.isEmpty()) return false;
  prompter_.information(kStartupComplete);
  return true;
}

// Why a file of the start-up import stays out of the table, in the words of the operation log.
QString CurveImport::refusalReason(const SetWalk& walk, const WalkFile& file, const QStringList& stored) const {
  if (file.step == FileStep::Invalid) return QStringLiteral("内容错误：") + file.reason;
  if (walk.damaged(file.lot)) return QStringLiteral("同一批号 %1 的另一文件内容错误").arg(file.lot);
  if (walk.complete(file.lot) && !stored.contains(file.lot)) return QStringLiteral("存储失败");
  return QStringLiteral("批号 %1 份额合计 %2，应为 %3")
      .arg(file.lot)
      .arg(walk.counters.value(file.lot))
      .arg(ClinicalCurveFile::kCompleteSetShare);
}

// Moves each refused file to the refused folder (a name already there gains a number), writes
// its reason to the operation log and tells the user once where the files went. A file that
// cannot be moved stays in the drop folder; the set returned names those.
QSet<QString> CurveImport::moveRefusedFiles(const SetWalk& walk, const QList<WalkFile>& refused,
                                            const QStringList& stored, const QString& dropFolder) {
  QSet<QString> notMoved;
  if (refused.isEmpty()) return notMoved;
  const QString target = refusedFolderFor(dropFolder);
  QDir().mkpath(target);
  QStringList movedLines, stuckLines;
  for (const WalkFile& f : refused) {
    const QString reason = refusalReason(walk, f, stored);
    const QString name = FileName(f.path);
    const QString destination = FreeNameIn(target, name);
    if (QFile::rename(f.path, destination)) {
      AddLogEntry(QString(), QStringLiteral("标准曲线文件 %1 未导入（%2），已移到 %3")
                                 .arg(name, reason, QDir::toNativeSeparators(destination)));
      movedLines << name + QStringLiteral("：") + reason;
    } else {
      AddLogEntry(QString(), QStringLiteral("标准曲线文件 %1 未导入（%2），无法移到 %3").arg(name, reason, target));
      notMoved << f.path;
      stuckLines << name;
    }
  }
  if (!movedLines.isEmpty())
    prompter_.warning(QStringLiteral("以下标准曲线文件未导入，已移到 %1（原因已写入操作日志）；改正后可放回 %2 重新导入：\n%3")
                          .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(dropFolder),
                               movedLines.join(QLatin1Char('\n'))));
  if (!stuckLines.isEmpty())
    prompter_.warning(QStringLiteral("以下标准曲线文件未导入，且无法移到 %1，仍保留在 %2 中；请移走后重新启动软件：\n%3")
                          .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(dropFolder),
                               stuckLines.join(QLatin1Char('\n'))));
  return notMoved;
}

void CurveImport::stageFile(SetWalk& walk, const QString& path) {
  const ClinicalCurveFile file = ClinicalCurveFile::read(path);
  SetWalk::File entry{path, FileStep::Staged, file.line(3), QString(), int(walk.files.size()) + 1};
  const QString problem = file.problem();
  if (!problem.isEmpty()) {
    entry.step = FileStep::Invalid;
    entry.reason = problem;
    walk.files << entry;
    prompter_.error(kContentError + QStringLiteral("\n%1：%2").arg(FileName(path), problem));
    return;
  }
  const CliniExamStdRow row = file.toRow();
  for (const CliniExamStdRow& known : walk.known) {
    if (SameCurve(known, row)) {
      entry.step = FileStep::Duplicate;
      walk.files << entry;
      prompter_.error(kCurveExists + QStringLiteral("\n%1").arg(FileName(path)));
      return;
    }
  }
  walk.files << entry;
  walk.known << row;
  walk.staged[row.lot] << row;
  walk.sources[row.lot] << FileName(path);
  walk.counters[row.lot] += file.share();
}

// The complete, sound lots in one transaction; the lots stored (none when the store failed).
QStringList CurveImport::storeCompleteLots(const SetWalk& walk) {
  const QStringList lots = walk.lotsToStore();
  if (lots.isEmpty() || !store(walk.rowsOf(lots), walk.sourcesOf(lots))) return {};
  return lots;
}

// A lot kept out because of a damaged file names that file; one whose shares do not add up
// says so with its total.
void CurveImport::tellLotsLeftOut(const SetWalk& walk, const QStringList& stored) {
  for (auto it = walk.staged.cbegin(); it != walk.staged.cend(); ++it) {
    const QString& lot = it.key();
    if (stored.contains(lot) || walk.complete(lot)) continue;
    if (walk.damaged(lot)) {
      for (const SetWalk::File& f : walk.files)
        if (f.step == FileStep::Invalid && (walk.damageSpoilsAll || f.lot == lot))
          prompter_.error(QStringLiteral("标准曲线未导入：文件 %1 内容错误（%2），同一批号的曲线都未导入。")
                              .arg(FileName(f.path), f.reason));
      continue;
    }
    prompter_.error(kIncompleteSet + QStringLiteral("\n（份额合计 %1，应为 %2）")
                                         .arg(walk.counters.value(lot))
                                         .arg(ClinicalCurveFile::kCompleteSetShare));
  }
}

// Creation needs no reason: the trail records who stored which curves from where.
bool CurveImport::store(QList<CliniExamStdRow> rows, const QStringList& sources) {
  try {
    InsertCliniExamStd(db_, rows, CurveImportRows(AuditActor{user_, {}, clock_.now()}, rows, sources));
    return true;
  } catch (const SqliteError& e) {
    prompter_.error(QStringLiteral("标准曲线存储失败：") + e.text());
    return false;
  }
}

CurveImport::ScanAction CurveImport::scanTick(const QString& boxText) {
  switch (ClassifyScanText(boxText)) {
    case ScanState::Incomplete:
      return ScanAction::Wait;
    case ScanState::WrongLength:
      prompter_.error(kScanWrongLength);
      return ScanAction::ClearBox;
    case ScanState::Complete:
      break;
  }
  return importScannedCode(boxText);
}

CurveImport::ScanAction CurveImport::importScannedCode(const QString& text) {
  const ScannedCurveSet set = ParseScannedCode(text, clock_.today());
  if (!set.ok()) {
    prompter_.error(QStringLiteral("导入失败,二维码内容错误（%1）,请再次扫描!").arg(set.error));
    return ScanAction::ClearBox;
  }
  if (lotStored(set.lotCode)) {
    prompter_.warning(kScannedLotExists);
    return ScanAction::Close;
  }
  if (!store(set.rows, QStringList(set.rows.size(), kScannedCodeSource))) return ScanAction::Close;
  prompter_.information(kScanImported);
  return ScanAction::Close;
}

bool CurveImport::lotStored(const QString& lotCode) {
  for (const CliniExamStdRow& row : curveList())
    if (row.lot == lotCode) return true;
  return false;
}

bool CurveImport::deleteCurvesOf(const std::optional<CliniExamStdRow>& current) {
  if (!current) {
    prompter_.warning(kNoCurrentRow);
    return false;
  }
  if (!prompter_.question(kAskDelete)) return false;
  const QList<CliniExamStdRow> curves = CurveRowsDeletedWith(*current, curveList());
  ChangeReasons reasons(paths_.changeReasonsFile());
  const std::optional<QString> reason = prompter_.askReason(
      QStringLiteral("删除标准曲线 %1（共 %2 条）").arg(ClinicalCurveKey(*current)).arg(curves.size()), reasons);
  if (!reason) return false;
  try {
    return DeleteCurves(db_, curves, AuditActor{user_, *reason, clock_.now()}) > 0;
  } catch (const SqliteError& e) {
    prompter_.error(QStringLiteral("标准曲线删除失败：") + e.text());
    return false;
  }
}

}  // namespace tubalyx
