/*
 * Holds the stored clinical results of one chosen test time, or of all of them, as a list of
 * Clini_IDs with a mutable per-id row cache, and carries deletion, recalculation of one row or of
 * the whole run, and the curve page over that selection. select fills ids_ and, for a specific
 * run, fills rows_ from the same query; row() reads any other id on first use. chooseTestTime sets
 * runFile_, writes that file from the rows when it is missing, and loads table_, which
 * recalculation and the curves then read. After each database change, the cache entry of the
 * changed id is dropped or patched, so the next read matches what was written.
 */
#include "clinical/ClinicalAnalysis.h"
#include "clinical/StoredCurves.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>

#include "base/ChangeReasons.h"
#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "base/Prompter.h"
#include "clinical/ClinicalAudit.h"
#include "clinical/FactorCheck.h"
#include "clinical/RawDataFile.h"
#include "clinical/Recalculation.h"
#include "clinical/TestTimeFiles.h"
#include "db/AuditActions.h"
#include "db/CliniExamStdTable.h"
#include "db/DeletedResultsTable.h"
#include "db/MissingReadings.h"
#include "kinetics/ClinicalConcentration.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "log/ErrorLogDiagnostics.h"

namespace tubalyx {

namespace {

// The run's column: runFilter matches it by prefix, and deletionOf uses it to name a data file
// when a row has none of its own.
const QString kTestTimeColumn = QStringLiteral("送检日期");

// An empty row, as reloadRows and row() cache for a deleted id, gives 0.
qint64 IdOf(const CliniExamListRow& row) { return row.value("Clini_ID").toLongLong(); }

// Only these three columns are written back, so a recalculation can change nothing else in the
// row.
CliniExamListRow ResultColumns(const Recalculation& outcome) {
  return {{"平均时间", outcome.result.meanTime}, {"实测值", outcome.result.measured}, {"变异系数", outcome.result.cv}};
}

}  // namespace

QString ParticularsText(const CliniExamListRow& row) {
  // Every caption after the first starts with "；", so the pieces join into one line; a missing
  // column still shows its caption, with nothing after it.
  static const std::pair<const char*, const char*> kParts[] = {
      {"【姓名】", "姓名"},         {"；【科别】", "科别"},         {"；【住院号】", "住院号"},
      {"；【床号】", "床号"},       {"；【试管编号】", "试管编号"}, {"；【标本类型】", "样品品种"},
      {"；【送检医生】", "送检医生"}, {"；【送检日期】", "送检日期"}, {"；【试剂批号】", "试剂批号"},
      {"；【有效期】", "有效期"},   {"；【检验员】", "检验员"},     {"；【Lis状态】", "LisFlag"},
      {"；【仪器序列号】", "仪器序列号"}};
  QString text;
  for (const auto& [caption, column] : kParts) text += QString::fromUtf8(caption) + row.value(QString::fromUtf8(column));
  // Unlike the fixed parts, the missing-readings note and its caption appear only when the row
  // carries one.
  const QString missing = row.value(kReadingsMissingColumn);
  if (!missing.isEmpty()) text += QStringLiteral("；【读数缺失】") + missing;
  return text;
}

ClinicalAnalysis::ClinicalAnalysis(Database& db, DataPaths paths, SiteSettings& settings, Prompter& prompter, QString user,
                                   const Clock& clock)
    : db_(db), paths_(std::move(paths)), settings_(settings), prompter_(prompter), user_(std::move(user)), clock_(clock) {
  // The calibration curves are built once, here; every later concentration calculation uses this
  // set, so stored curves changed afterwards only take effect in a new instance.
  const QList<CliniExamStdRow> stored = LoadStoredCurves(db_, prompter_);
  curveSet_ = ClinicalCurveSet(ClinicalCurveRows(stored), ErrorLogDiagnostics());
  // The all-results entry always comes first; a failed read is told and leaves only that entry,
  // and construction still completes.
  testTimes_ = QStringList{kAllTestTimes};
  try {
    testTimes_ += LoadCliniExamTestTimes(db_);
  } catch (const SqliteError& e) {
    prompter_.error(QStringLiteral("检测数据读取失败：") + e.text());
  }
}

void ClinicalAnalysis::log(const QString& text) const { AddLogEntry(user_, text); }

AuditActor ClinicalAnalysis::auditActor(const QString& reason) const {
  AuditActor actor;
  actor.user = user_;
  actor.reason = reason;
  actor.at = clock_.now();
  return actor;
}

std::optional<QString> ClinicalAnalysis::askReason(const QString& change) const {
  ChangeReasons reasons(paths_.changeReasonsFile());
  return prompter_.askReason(change, reasons);
}

// An out-of-range index, a row deleted meanwhile, or a database error (logged) all give an empty
// history, so the pane never sees an exception.
std::vector<AuditRecord> ClinicalAnalysis::history(int index) const {
  if (index < 0 || index >= count()) return {};
  try {
    const CliniExamListRow shown = row(index);
    if (shown.isEmpty()) return {};
    return AuditHistory(db_, kClinicalResultsTable, ClinicalAuditKey(shown));
  } catch (const SqliteError& e) {
    AppendErrorLine(QStringLiteral("修改历史读取失败：") + e.text());
    return {};
  }
}

void ClinicalAnalysis::activate() {
  log(QStringLiteral("进入临床检查数据分析！"));
  select(kAllTestTimes);
}

void ClinicalAnalysis::closed() const { log(QStringLiteral("退出临床检查数据分析！")); }

bool ClinicalAnalysis::specific() const { return IsSpecificTestTime(testTime_); }

// Clears the cache and resets current_ to 0. For all results only the ids are read, and each row
// comes later through row(); for a run, one query fills ids_ and rows_ in the same order.
void ClinicalAnalysis::select(const QString& testTime) {
  testTime_ = testTime;
  rows_.clear();
  current_ = 0;
  if (!specific()) {
    ids_ = LoadCliniExamIds(db_, {}, true);
    return;
  }
  ids_.clear();
  for (const CliniExamListRow& row : LoadCliniExamList(db_, runFilter())) {
    ids_ << IdOf(row);
    rows_.insert(IdOf(row), row);
  }
}

QList<CliniExamListFilter> ClinicalAnalysis::runFilter() const {
  return {{kTestTimeColumn, testTime_, CliniExamListFilter::Match::Prefix}};
}

// The rows of the chosen run read again in one query: another workstation or the editor may
// have changed them since. A row deleted meanwhile reads as empty.
void ClinicalAnalysis::reloadRows() {
  // Rows of the run that are not in ids_ are ignored, so indexes stay as they were. An id the
  // query no longer returns is cached as an empty row, which callers take as deleted.
  rows_.clear();
  const QSet<qint64> selected(ids_.cbegin(), ids_.cend());
  for (const CliniExamListRow& row : LoadCliniExamList(db_, runFilter()))
    if (selected.contains(IdOf(row))) rows_.insert(IdOf(row), row);
  for (qint64 id : ids_)
    if (!rows_.contains(id)) rows_.insert(id, {});
}

// A cache miss reads the row by Clini_ID and caches even an empty result, so a deleted row is not
// queried again until its entry is dropped.
CliniExamListRow ClinicalAnalysis::row(int index) const {
  if (index < 0 || index >= ids_.size()) return {};
  const qint64 id = ids_[index];
  auto found = rows_.constFind(id);
  if (found != rows_.cend()) return *found;
  const CliniExamListRow row = LoadCliniExamList(db_, {{"Clini_ID", QString::number(id)}}).value(0);
  rows_.insert(id, row);
  return row;
}

QString ClinicalAnalysis::particulars(int index) const { return ParticularsText(row(index)); }

QList<CliniExamListRow> ClinicalAnalysis::selectionRows() const {
  QList<CliniExamListRow> rows;
  // Calls row() for each id, querying only the uncached ones, so entry i always matches row(i).
  for (int i = 0; i < ids_.size(); ++i) rows << row(i);
  return rows;
}

void ClinicalAnalysis::chooseTestTime(const QString& testTime) {
  select(testTime);
  setCurveMode(CurveMode::ShowAll);
  // Clearing the table and file name first means an empty selection, or all results, leaves no
  // stale table behind from the previous run.
  table_.clear();
  runFile_.clear();
  // All results have no raw-data file of their own: nothing to load or to archive.
  if (ids_.isEmpty() || !specific()) return;
  prepareRunFile();
  loadRunTable();
}

void ClinicalAnalysis::prepareRunFile() {
  // The folder and the file are both named from the first row's DataFilePath and the test time.
  // The file is written from the whole selection only when it does not yet exist.
  const CliniExamListRow first = row(0);
  const QString folder = RunFolder(paths_, testTime_, first.value("DataFilePath"));
  if (!QFileInfo(folder).isDir()) {
    prompter_.information(QStringLiteral("创建文件夹！"));
    QDir().mkpath(folder);
  }
  runFile_ = RunDataFile(paths_, testTime_, first.value("DataFilePath"));
  if (!QFileInfo(runFile_).isFile()) archive(selectionRows());
}

void ClinicalAnalysis::loadRunTable() { table_.load(runFile_, paths_.inDatabaseFolder(QStringLiteral("123.txt"))); }

// The rows' records go to the file first, flushed; only then are the reading strings cleared,
// all in one transaction with their audit rows, so no reading string is lost when either write
// fails.
bool ClinicalAnalysis::archive(const QList<CliniExamListRow>& rows) {
  prompter_.information(QStringLiteral("保存反应曲线数据！"));
  QList<QStringList> records;
  QList<qint64> ids;
  for (const CliniExamListRow& row : rows) {
    QStringList record;
    // One record per row, with columns in RecordColumns order and each value trimmed.
    for (const QString& column : RecordColumns()) record << row.value(column).trimmed();
    records << record;
    ids << IdOf(row);
  }
  QString error;
  if (!RawDataFile::appendRecords(runFile_, records, &error)) {
    AppendErrorLine(QStringLiteral("反应曲线数据未能写入：") + error);
    prompter_.error(QStringLiteral("反应曲线数据未能写入数据文件（%1），数据库中的数据保持不变。").arg(error));
    return false;
  }
  try {
    // The strings leave the rows with their audit rows, in one transaction: the file holds them now.
    const AuditActor actor = auditActor(QStringLiteral("反应曲线数据移入原始数据文件 ") + paths_.toStoredPath(runFile_));
    const CliniExamListRow cleared{{"数据串1", QString()}, {"数据串2", QString()}};
    Transaction transaction(db_);
    // Audit rows are written only for columns that actually change, so a row whose strings were
    // already empty gets no archive entry.
    for (qint64 id : ids) UpdateAuditedResult(db_, id, cleared, actor, audit::kArchive);
    transaction.commit();
  } catch (const SqliteError& e) {
    // The file holds the records; the rows keep their copies of the strings.
    AppendErrorLine(QStringLiteral("数据串清除失败：") + e.text());
    return false;
  }
  // Dropped from the cache so that row() reads these rows again without their strings.
  for (qint64 id : ids) rows_.remove(id);
  return true;
}

bool ClinicalAnalysis::mayEdit() {
  if (count() > 0 && specific()) return true;
  prompter_.error(QStringLiteral("请在“检测时间”中选择某次试验的数据进行编辑！"));
  return false;
}

bool ClinicalAnalysis::deleteCurrent() {
  // The confirmation comes first, then the row is read and the reason asked; cancelling the reason
  // deletes nothing.
  if (!prompter_.question(QStringLiteral("是否真的删除当前记录? "))) return false;
  if (count() == 0) {
    prompter_.error(QStringLiteral("没有记录可删除！"));
    return false;
  }
  const qint64 id = ids_[current_];
  try {
    const CliniExamListRow doomed = row(current_);
    const std::optional<QString> reason = askReason(ClinicalChangeText(QStringLiteral("删除记录"), doomed));
    if (!reason) return false;
    // The raw-data record stays: the deletion is remembered beside it, so that the start-up
    // check never takes the record for a result lost in a crash and offers it back.
    DeleteCliniExamResult(db_, id, deletionOf(doomed, *reason));
  } catch (const SqliteError& e) {
    tellDatabaseFailure(QStringLiteral("记录未能删除"), e);
    return false;
  }
  ids_.removeAt(current_);
  rows_.remove(id);
  // Keeps the same position, which now holds the next row, or moves to the last row. For example,
  // deleting index 4 of 5 leaves current_ at 3; an emptied selection gives 0.
  current_ = std::min(current_, int(ids_.size()) - 1);
  if (current_ < 0) current_ = 0;
  return true;
}

DeletedResult ClinicalAnalysis::deletionOf(const CliniExamListRow& row, const QString& reason) const {
  const QString storedPath = row.value("DataFilePath");
  // A row without its own DataFilePath is recorded under the stored path of its test time's data
  // file. The timestamp is written in UTC ISO form.
  return {storedPath.isEmpty() ? paths_.toStoredPath(TestTimeDataFile(paths_, row.value(kTestTimeColumn))) : storedPath,
          RunTable::rowKey(row),
          user_,
          clock_.now().toUTC().toString(Qt::ISODate),
          DeletedValues(row),
          ClinicalAuditKey(row),
          reason};
}

QString ClinicalAnalysis::recalculateCurrent() {
  // The shared settings_ are read again from the file first, so edits made elsewhere apply to this
  // recalculation.
  ReadSiteSettings(settings_, paths_.settingsFile());
  if (count() > 0 && specific())
    return recalculate(settings_, [this](const CliniExamListRow& row) {
      return askReason(ClinicalChangeText(QStringLiteral("重新计算"), row));
    });
  prompter_.error(QStringLiteral("请在“检测时间”中选择某次试验的数据进行重新计算！"));
  return {};
}

// The row stays as it was: the change and its audit rows are one transaction, so a failed write
// changes nothing.
void ClinicalAnalysis::tellDatabaseFailure(const QString& what, const SqliteError& e) const {
  AppendErrorLine(what + QStringLiteral("：") + e.text());
  prompter_.error(QStringLiteral("%1，数据库出错（%2），记录保持不变。").arg(what, e.text()));
}

QString ClinicalAnalysis::RecalculateRecord(const SiteSettings& settings, const QString& reason) {
  // The editor's reason is used as given, with no prompt.
  return recalculate(settings, [reason](const CliniExamListRow&) { return std::optional<QString>(reason); });
}

QString ClinicalAnalysis::recalculate(const SiteSettings& settings, const ReasonSource& reason) {
  // Refused factors stop the recalculation before anything is read.
  if (TellRefusedFactors(settings, paths_.settingsFile(), prompter_, kFactorsHoldBackRecalculation)) return {};
  // The copy shown so far stays shown when the database cannot be read or written.
  const qint64 id = ids_.value(current_);
  const std::optional<CliniExamListRow> shown =
      rows_.contains(id) ? std::optional<CliniExamListRow>(rows_.value(id)) : std::nullopt;
  try {
    return recalculateStored(settings, reason);
  } catch (const SqliteError& e) {
    tellDatabaseFailure(QStringLiteral("重新计算的结果未能保存"), e);
    // recalculateStored drops the cache entry before reading again, so the saved copy is put back
    // and the row stays shown.
    if (shown) rows_.insert(id, *shown);
    return {};
  }
}

// The reason is asked only once the new results are known and differ from the stored ones, and
// before the write's transaction opens: no lock is held while the reason box waits.
QString ClinicalAnalysis::recalculateStored(const SiteSettings& settings, const ReasonSource& reason) {
  if (current_ < 0 || current_ >= count()) return {};
  // The run table is loaded again on each call, so a file changed since the run was chosen is the
  // one used.
  loadRunTable();
  const qint64 id = ids_[current_];
  // Read again: another workstation or the editor may have changed the row since.
  rows_.remove(id);
  const CliniExamListRow stored = row(current_);
  if (stored.isEmpty()) return QStringLiteral("该记录已不存在！");
  const ClinicalConcentration concentration(curveSet_, settings, ErrorLogDiagnostics());
  const Recalculation outcome = RecalculateRow(stored, table_, concentration);
  // NoRecord's message becomes the status text, while Stopped is told as an error and returns an
  // empty string.
  if (outcome.status == Recalculation::Status::NoRecord) return outcome.message;
  if (outcome.status == Recalculation::Status::Stopped) {
    prompter_.error(outcome.message);
    return {};
  }
  const CliniExamListRow results = ResultColumns(outcome);
  // Equal results end here with no reason asked and nothing written.
  if (!ChangesAnything(stored, results)) return {};
  const std::optional<QString> given = reason(stored);
  if (!given) return {};
  // The transaction opens only after the reason returns. If the update throws, commit is never
  // reached and recalculate catches the error.
  Transaction transaction(db_);
  const bool rewritten = UpdateAuditedResult(db_, id, results, auditActor(*given), audit::kRecalculate);
  transaction.commit();
  // Dropped so the next row() reads the values just written.
  rows_.remove(id);
  return rewritten ? QString() : QStringLiteral("该记录已不存在！");
}

ClinicalAnalysis::RunRecalculation ClinicalAnalysis::RecalculateRun(const SiteSettings& settings,
                                                                    const QString& reason) {
  RunRecalculation outcome;
  if (count() == 0 || !specific()) return outcome;
  // A refusal goes into the outcome and the error log as one line, with newlines turned into "; ",
  // rather than into a prompt.
  const QString refused = RefusedFactorsText(RefusedFactors(settings), paths_.settingsFile());
  if (!refused.isEmpty()) {
    outcome.failure = refused;
    AppendErrorLine(QString(refused).replace(QLatin1Char('\n'), QStringLiteral("; ")) + QStringLiteral("; ") +
                    kFactorsHoldBackRecalculation);
    return outcome;
  }
  loadRunTable();
  // Rows deleted since the selection come back empty and are skipped by the loop below, counted
  // under none of the outcome's fields.
  reloadRows();
  const ClinicalConcentration concentration(curveSet_, settings, ErrorLogDiagnostics());
  QList<QPair<qint64, CliniExamListRow>> writes;
  for (const CliniExamListRow& row : selectionRows()) {
    if (row.isEmpty()) continue;
    const Recalculation recalculated = RecalculateRow(row, table_, concentration);
    if (recalculated.status == Recalculation::Status::Done) writes.append({IdOf(row), ResultColumns(recalculated)});
    if (recalculated.status == Recalculation::Status::NoRecord) ++outcome.unmatched;
    if (recalculated.status == Recalculation::Status::Stopped) outcome.stopped << recalculated.message;
  }
  try {
    // One actor, and so one timestamp and one reason, for every write. rewritten also counts a row
    // that already held its new values, because UpdateAuditedResult returns true for it.
    const AuditActor actor = auditActor(reason);
    int rewritten = 0;
    Transaction transaction(db_);
    for (const auto& [id, values] : writes)
      rewritten += UpdateAuditedResult(db_, id, values, actor, audit::kRecalculate) ? 1 : 0;
    transaction.commit();
    outcome.rewritten = rewritten;
  } catch (const SqliteError& e) {
    outcome.failure = e.text();
    AppendErrorLine(QStringLiteral("重新计算结果未能写入数据库：") + e.text());
    return outcome;
  }
  for (const auto& [id, values] : writes)
    for (auto it = values.cbegin(); it != values.cend(); ++it) rows_[id].insert(it.key(), it.value());
  return outcome;
}

bool ClinicalAnalysis::showCurvePage(const CurveRanges& ranges) {
  if (!specific()) {
    prompter_.warning(QStringLiteral("请选择需要分析的数据！"));
    return false;
  }
  confirmRanges(ranges);
  return true;
}

void ClinicalAnalysis::confirmRanges(const CurveRanges& ranges) {
  // The ranges are kept even for an empty selection. With rows, the curves are refilled using
  // settings_ as they stand, without reading the settings file again.
  ranges_ = ranges;
  if (count() == 0) {
    prompter_.error(QStringLiteral("空库，没有曲线可画！"));
  } else {
    curves_.fill(selectionRows(), table_, ClinicalConcentration(curveSet_, settings_, ErrorLogDiagnostics()));
  }
  setCurveMode(CurveMode::ShowAll);
}

void ClinicalAnalysis::restoreRanges() { confirmRanges(CurveRanges::restored()); }

void ClinicalAnalysis::setCurveMode(CurveMode mode) {
  mode_ = mode;
  // Only ShowAll and EraseAll change visibility at once; the chosen modes wait for clicks in
  // resultClicked.
  if (mode == CurveMode::ShowAll || mode == CurveMode::EraseAll) curves_.setAllVisible(mode == CurveMode::ShowAll);
}

void ClinicalAnalysis::resultClicked(int index) {
  if (mode_ == CurveMode::ShowChosen || mode_ == CurveMode::EraseChosen)
    curves_.setResultVisible(index + 1, mode_ == CurveMode::ShowChosen);
}

void ClinicalAnalysis::drawCurves(Canvas& canvas) const {
  // Labels are drawn only in ShowChosen mode.
  DrawAnalysisCurves(canvas, curves_, ranges_, mode_ == CurveMode::ShowChosen);
}

}  // namespace tubalyx
