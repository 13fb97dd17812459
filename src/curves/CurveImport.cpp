#include "curves/CurveImport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include "base/Prompter.h"
#include "curves/ClearFolder.h"
#include "curves/ClinicalCurveFile.h"
#include "curves/CurveDeletion.h"
#include "curves/ScannedCode.h"
#include "db/CliniExamStdTable.h"
#include "db/ResultsDatabase.h"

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

// The "*.std" files of a folder in name order (the order a folder listing gives them).
QStringList CurveFilesIn(const QString& folder) {
  QDir dir(folder);
  dir.setNameFilters({QStringLiteral("*.std")});
  dir.setFilter(QDir::Files);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  QStringList paths;
  for (const QFileInfo& info : dir.entryInfoList()) paths << info.absoluteFilePath();
  return paths;
}

bool SameCurve(const CliniExamStdRow& a, const CliniExamStdRow& b) {
  return a.threshold == b.threshold && a.lot == b.lot;
}

}  // namespace

// The import counter of one walk over curve files, kept per reagent lot: each staged curve
// adds its share to its lot, a file with bad content spoils the walk. Only the sets that add
// up to exactly 10000 in a walk without a bad file are stored, so no lot is left half stored.
struct CurveImport::SetWalk {
  QList<CliniExamStdRow> known;             // stored curves and those staged so far
  QMap<QString, QList<CliniExamStdRow>> staged;  // per lot, stored together at the walk's end
  QMap<QString, int> counters;
  bool contentError = false;

  bool anyStaged() const { return !staged.isEmpty(); }
  QList<CliniExamStdRow> completeSets() const {
    QList<CliniExamStdRow> rows;
    if (contentError) return rows;
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
      if (counters.value(it.key()) == ClinicalCurveFile::kCompleteSetShare) rows += it.value();
    return rows;
  }
  bool allComplete() const {
    int stagedRows = 0;
    for (const QList<CliniExamStdRow>& rows : staged) stagedRows += rows.size();
    return completeSets().size() == stagedRows;
  }
};

CurveImport::CurveImport(Database& db, DataPaths paths, Prompter& prompter, const Clock& clock)
    : db_(db), paths_(std::move(paths)), prompter_(prompter), clock_(clock) {}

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
  walk.known = curveList();
  int count = 0;
  for (const QString& path : CurveFilesIn(picked.absolutePath())) {
    if (!QFileInfo(path).fileName().contains(prefix)) continue;
    ++count;
    if (stageFile(walk, path) == FileStep::Staged)
      prompter_.information(QStringLiteral("第 %1 条标准曲线导入成功！").arg(count));
  }
  return finishSet(walk, kManualComplete);
}

bool CurveImport::importAtStartup(const QString& folder) {
  SetWalk walk;
  walk.known = curveList();
  for (const QString& path : CurveFilesIn(folder))
    if (stageFile(walk, path) == FileStep::Duplicate) break;
  const bool mustEnd = finishSet(walk, kStartupComplete);
  ClearFolder(folder);
  return mustEnd;
}

CurveImport::FileStep CurveImport::stageFile(SetWalk& walk, const QString& path) {
  const ClinicalCurveFile file = ClinicalCurveFile::read(path);
  if (!file.isValid()) {
    walk.contentError = true;
    prompter_.error(kContentError);
    return FileStep::Invalid;
  }
  const CliniExamStdRow row = file.toRow();
  for (const CliniExamStdRow& known : walk.known) {
    if (SameCurve(known, row)) {
      prompter_.error(kCurveExists);
      return FileStep::Duplicate;
    }
  }
  walk.known << row;
  walk.staged[row.lot] << row;
  walk.counters[row.lot] += file.share();
  return FileStep::Staged;
}

bool CurveImport::finishSet(const SetWalk& walk, const QString& completionText) {
  if (!walk.anyStaged()) return false;
  const QList<CliniExamStdRow> complete = walk.completeSets();
  if (!walk.allComplete()) prompter_.error(kIncompleteSet);
  if (complete.isEmpty() || !store(complete)) return false;
  prompter_.information(completionText);
  return true;
}

bool CurveImport::store(QList<CliniExamStdRow> rows) {
  try {
    InsertCliniExamStd(db_, rows);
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
  if (!store(set.rows)) return ScanAction::Close;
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
  try {
    return DeleteCurves(db_, CurvesDeletedWith(*current, curveList())) > 0;
  } catch (const SqliteError& e) {
    prompter_.error(QStringLiteral("标准曲线删除失败：") + e.text());
    return false;
  }
}

}  // namespace tubalyx
