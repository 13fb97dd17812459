/*
 * Holds the tube table: row 0 carries the headings and rows 1..kWellCount hold one well each.
 * fillSingle and fillBatch check the typed text, the item, duplicate identities, the well range,
 * and whether a tube is still in or is being measured before writeSample writes any row. Tube
 * state comes from the optional readingCount hook. editRow loads a sample back into the SetupForm
 * and changes its lot and parallel count, and deleteRow clears one or two rows. Each hook is
 * tested before it is called, and sequence_ grows by one per fill and is written on every row of
 * that fill.
 */
#include "clinical/TubeTable.h"

#include "base/Prompter.h"
#include "clinical/ReagentLots.h"
#include "clinical/SampleFieldCheck.h"
#include "kinetics/NumberText.h"

namespace tubalyx {

namespace {

// A static empty string, so that cell() can return a reference even for positions outside the
// table.
const QString kEmpty;

template <typename Cells>
QString IdentityOf(const Cells& cells) {
  QString key;
  // The trimmed cells from Name through Operator are joined; Tube, Result, Sequence and later
  // columns are left out, so both rows of a parallel pair share one identity.
  for (int c = TubeColumn::Name; c <= TubeColumn::Operator; ++c) key += cells[c].trimmed();
  return key;
}

// Tests the item text for kEndotoxinWord, so any item that does not contain it is treated as
// glucan here.
bool IsLipo(const SampleFields& f) { return f.item.contains(kEndotoxinWord); }

QString ReceiveTimeText(const SampleFields& f) {
  return f.receiveDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
         f.receiveTime.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// Text that does not parse as a decimal is stored as the formatted value 1.
QString NormalisedDilution(const QString& text) { return FormatGeneral(ParseDecimal(text).value_or(1)); }

const QStringList& TubeTable::headings() {
  static const QStringList list{
      "管号", "姓名", "性别", "年龄", "病历号", "科别", "住院号", "床号", "样本编号",
      "稀释倍数", "检测项目", "质控品效价", "送检日期", "样本品种", "送检医生", "有效期",
      "试剂批号", "检验员", "检测结果", "序号", "仪器序列号", "是否平行", "接收者", "接收时间",
      "样本状态", "诊断"};
  return list;
}

TubeTable::TubeTable(Prompter& prompter, TubeTableHooks hooks) : prompter_(prompter), hooks_(std::move(hooks)) {
  // Row 0 holds the headings, and each well row starts with only its tube number.
  for (int c = 0; c < TubeColumn::Count; ++c) rows_[0][c] = headings()[c];
  for (int r = 1; r <= kWellCount; ++r) rows_[r][TubeColumn::Tube] = QString::number(r);
}

const QString& TubeTable::cell(int row, int column) const {
  // Row 0, the headings row, can be read; a row or column out of range reads as empty.
  if (row < 0 || row > kWellCount || column < 0 || column >= TubeColumn::Count) return kEmpty;
  return rows_[row][column];
}

void TubeTable::setCell(int row, int column, const QString& text) {
  // Row 0 is never written, so the headings cannot be overwritten.
  if (row < 1 || row > kWellCount || column < 0 || column >= TubeColumn::Count) return;
  rows_[row][column] = text;
}

QString TubeTable::identity(int row) const {
  if (row < 0 || row > kWellCount) return QString();
  return IdentityOf(rows_[row]);
}

bool TubeTable::refusesLipoSampleKind(const SampleFields& f) {
  if (IsLipo(f) && f.sampleKind.contains(QStringLiteral("血清"))) {
    prompter_.warning(QStringLiteral("脂多糖项目请不要选择血清！"));
    return true;
  }
  return false;
}

// A well whose stored sample's tube is still in: its result stands, its item was cleared at
// storing, and its count has run to the end.
bool TubeTable::tubeNotPulled(int row) const {
  // Example: a row with a result and an empty item, whose hook reports kFullRunReadings, counts as
  // not pulled.
  if (cell(row, TubeColumn::Result).isEmpty() || !cell(row, TubeColumn::Item).isEmpty()) return false;
  // Without the readingCount hook, no tube is ever counted as still in.
  return hooks_.readingCount && hooks_.readingCount(row) == kFullRunReadings;
}

// A well whose tube is being measured: its readings belong to the sample already on the row,
// so the row is never given to another sample until the tube is pulled.
bool TubeTable::tubeMeasured(int row) const {
  return !tubeNotPulled(row) && hooks_.readingCount && hooks_.readingCount(row) > 0;
}

QString TubeTable::measuredTubeRefusal(int row) {
  return QStringLiteral("第%1管已有读数，正在检测的试管不能重新填表！请拔管间隔10秒后再插入试管!").arg(row);
}

// Every failed check is collected, so the user sees all reasons together; s is the start tube and
// n is the parallel count.
QStringList TubeTable::singleFillRefusals(int wells, int s, int n, const QString& key) const {
  QStringList refusals;
  const auto hasKey = [&] {
    for (int r = 1; r <= kWellCount; ++r)
      if (identity(r) == key) return true;
    return false;
  };
  const QString pairTaken = QStringLiteral("管内容不为空，请重新选择起始管号!");
  if (hasKey()) refusals << QStringLiteral("请不要重复标本信息！");
  // Example: with 32 wells, s = 32 and n = 2 need well 33, so the fill is refused.
  if (wells < s + n - 1) refusals << QStringLiteral("不存在的仪器孔!");
  if (n == 2 && isEmpty(s) && !isEmpty(s + 1)) refusals << pairTaken;
  if (!isEmpty(s) && cell(s, TubeColumn::Parallel) != QString::number(n))
    refusals << QStringLiteral("单双管互换操作错误!");
  // Two empty rows share the empty identity, so an empty pair passes this check.
  if (n == 2 && identity(s) != identity(s + 1)) refusals << QStringLiteral("非平行管，请重新选择起始管号!");
  if (n == 2 && !isEmpty(s) && isEmpty(s + 1)) refusals << pairTaken;
  if (tubeNotPulled(s) || (n == 2 && tubeNotPulled(s + 1)))
    refusals << QStringLiteral("请拔管间隔10秒后再插入试管!");
  for (int r = s; r < s + n; ++r)
    if (tubeMeasured(r)) refusals << measuredTubeRefusal(r);
  return refusals;
}

TubeTable::Row TubeTable::sampleRow(const SampleFields& f, const QString& name, int row) const {
  Row cells;
  cells[TubeColumn::Tube] = QString::number(row);
  cells[TubeColumn::Name] = name;
  cells[TubeColumn::Sex] = f.sex;
  cells[TubeColumn::Age] = QString::number(f.age);
  cells[TubeColumn::CaseNumber] = f.caseNumber;
  cells[TubeColumn::Department] = f.department;
  cells[TubeColumn::InpatientNumber] = f.inpatientNumber;
  cells[TubeColumn::Bed] = f.bed;
  cells[TubeColumn::SampleNumber] = f.sampleNumber;
  cells[TubeColumn::Dilution] = NormalisedDilution(f.dilution);
  cells[TubeColumn::Item] = f.item;
  cells[TubeColumn::QcPotency] = f.qcPotency;
  cells[TubeColumn::TestDate] = f.testDate;
  cells[TubeColumn::SampleKind] = f.sampleKind;
  cells[TubeColumn::Doctor] = f.doctor;
  cells[TubeColumn::Validity] = f.validity;
  cells[TubeColumn::Lot] = f.lot;
  cells[TubeColumn::Operator] = f.operatorName;
  // Every row of one fill gets the same sequence number, because sequence_ grows only after the
  // fill.
  cells[TubeColumn::Sequence] = QString::number(sequence_);
  cells[TubeColumn::Instrument] = f.instrumentNumber;
  cells[TubeColumn::Receiver] = f.receiver;
  cells[TubeColumn::ReceiveTime] = ReceiveTimeText(f);
  cells[TubeColumn::SampleState] = f.sampleState;
  cells[TubeColumn::Diagnosis] = f.diagnosis;
  return cells;
}

// Writes the sample's f.parallel rows from firstRow on; the parallel count stands on the first.
void TubeTable::writeSample(const SampleFields& f, const QString& name, int firstRow) {
  for (int j = 0; j < f.parallel; ++j) {
    const int r = firstRow + j;
    // Rows past the table are skipped rather than written.
    if (r < 1 || r > kWellCount) continue;
    rows_[r] = sampleRow(f, name, r);
  }
  // Only the first row carries the parallel count; deleteRow and editRow rely on that.
  setCell(firstRow, TubeColumn::Parallel, QString::number(f.parallel));
}

QString TubeTable::rowLogText(int row) const {
  QString text;
  // Every cell, the tube number included, is preceded by ';'.
  for (int c = 0; c < TubeColumn::Count; ++c) text += QLatin1Char(';') + cell(row, c);
  return text;
}

int TubeTable::firstRowWithIdentity(const QString& key) const {
  for (int r = 1; r <= kWellCount; ++r)
    if (identity(r) == key) return r;
  // 0 means no row has the identity.
  return 0;
}

int TubeTable::rowsWithIdentity(const QString& key) const {
  int count = 0;
  for (int r = 1; r <= kWellCount; ++r)
    if (identity(r) == key) ++count;
  return count;
}

void TubeTable::clearColumns(int row, int from, int to) {
  // Both bounds are included.
  for (int c = from; c <= to; ++c) setCell(row, c, QString());
}

// Typed text is checked before anything is written, the pick lists included.
bool TubeTable::refusesTypedText(SetupForm& form, bool batch) {
  QString problem = CheckTypedFields(form.fields);
  // The batch prefix is checked only for a batch fill and only after the fields pass.
  if (problem.isEmpty() && batch) problem = CheckBatchPrefix(form.batch.prefix);
  if (problem.isEmpty()) return false;
  prompter_.warning(problem);
  return true;
}

bool TubeTable::fillSingle(SetupForm& form) {
  if (refusesTypedText(form, false)) return false;
  const SampleFields& f = form.fields;
  // The pick lists are saved before the later refusals, so they are kept even when the fill is
  // refused.
  if (hooks_.savePickLists) hooks_.savePickLists();
  // An endotoxin sample of kind "其它" needs a 95 curve in the chosen kit.
  if (IsLipo(f) && f.sampleKind.contains(QStringLiteral("其它")) &&
      !KitHas95Curve(form.kitCurves(), f.lot, f.item)) {
    prompter_.warning(QStringLiteral("无法填写！"));
    return false;
  }
  if (f.name.trimmed().isEmpty()) {
    prompter_.warning(QStringLiteral("姓名不能为空！"));
    return false;
  }
  if (f.lot.isEmpty()) {
    prompter_.warning(QStringLiteral("请选择检测项目！"));
    return false;
  }
  if (refusesLipoSampleKind(f)) return false;

  const int s = f.startTube;
  const int n = f.parallel;
  // The identity leaves out the tube number, so the row passed here does not change the key.
  const QStringList refusals = singleFillRefusals(form.wellCount(), s, n, IdentityOf(sampleRow(f, f.name, s)));
  for (const QString& text : refusals) prompter_.warning(text);
  if (!refusals.isEmpty()) return false;

  writeSample(f, f.name, s);
  // The next fill starts at the first well after this sample.
  form.fields.startTube = s + n;
  ++sequence_;
  if (hooks_.log)
    hooks_.log(QStringLiteral("填表：平行") + cell(s, TubeColumn::Parallel) + QStringLiteral("管; ") + rowLogText(s));
  return true;
}

bool TubeTable::fillBatch(SetupForm& form) {
  if (refusesTypedText(form, true)) return false;
  const SampleFields& f = form.fields;
  const BatchRange& batch = form.batch;
  // The prefix is stored before any range check, so it is kept even when the fill is refused.
  if (hooks_.storeBatchPrefix) hooks_.storeBatchPrefix(batch.prefix);
  if (batch.last < batch.first) {
    prompter_.warning(QStringLiteral("样本号输入有误！"));
    return false;
  }
  if (IsLipo(f) && f.sampleKind.contains(QStringLiteral("其它")) &&
      !KitHas95Curve(form.kitCurves(), f.lot, f.item)) {
    prompter_.warning(QStringLiteral("无法填写！"));
    return false;
  }
  if (refusesLipoSampleKind(f)) return false;

  const int s = f.startTube;
  const int n = f.parallel;
  // Example: samples 1–5 with n = 2 need 10 rows, so starting at tube 3 needs at least 12 wells.
  const qint64 rowCount = (batch.last - batch.first + 1) * n;
  if (form.wellCount() < rowCount + s - 1) {
    prompter_.warning(QStringLiteral("样本量太多！"));
    return false;
  }
  // Every well in the range is checked before anything is written, so a refusal never leaves a
  // partial batch.
  for (int r = s; r < s + rowCount; ++r) {
    if (tubeNotPulled(r)) {
      prompter_.warning(QStringLiteral("请拔管间隔10秒后再插入试管!"));
      return false;
    }
    if (tubeMeasured(r)) {
      prompter_.warning(measuredTubeRefusal(r));
      return false;
    }
  }
  for (qint64 k = batch.first; k <= batch.last; ++k) {
    const QString key = IdentityOf(sampleRow(f, batch.prefix + QString::number(k), s));
    for (int r = 1; r <= kWellCount; ++r) {
      // Only rows that still carry an item count, so stored rows, whose item was cleared, do not
      // block a sample with the same identity.
      if (!cell(r, TubeColumn::Item).isEmpty() && identity(r) == key) {
        prompter_.warning(QStringLiteral("请不要重复2管以上！"));
        return false;
      }
    }
  }
  if (hooks_.savePickLists) hooks_.savePickLists();
  // The lot is checked only after the pick lists are saved.
  if (f.lot.isEmpty()) {
    prompter_.warning(QStringLiteral("请选择检测项目！"));
    return false;
  }
  for (qint64 k = batch.first; k <= batch.last; ++k)
    writeSample(f, batch.prefix + QString::number(k), s + int(k - batch.first) * n);
  form.fields.startTube = s + int(rowCount);
  // The whole batch shares one sequence number.
  ++sequence_;
  if (hooks_.log)
    hooks_.log(QStringLiteral("批量填表：平行") + cell(s, TubeColumn::Parallel) + QStringLiteral("管; ") +
               QStringLiteral("至") + QString::number(form.fields.startTube) + QStringLiteral("管前结束;") +
               QStringLiteral("编号") + batch.prefix + QString::number(batch.first) + QLatin1Char('-') +
               QString::number(batch.last) + rowLogText(s));
  return true;
}

bool TubeTable::refillAll() {
  if (!prompter_.question(QStringLiteral("真的要全部重填? "))) return false;
  if (hooks_.log) hooks_.log(QStringLiteral("全部重填;"));
  for (int r = 1; r <= kWellCount; ++r) {
    // The tube number is kept, and the parallel count is cleared separately because it lies
    // outside Name..Result.
    clearColumns(r, TubeColumn::Name, TubeColumn::Result);
    setCell(r, TubeColumn::Parallel, QString());
  }
  return true;
}

void TubeTable::loadRow(const Row& row, SampleFields& f) {
  f.name = row[TubeColumn::Name];
  // Any text other than "男" loads as "女".
  f.sex = row[TubeColumn::Sex] == QStringLiteral("男") ? QStringLiteral("男") : QStringLiteral("女");
  // An age that does not parse keeps the form's current age.
  f.age = ParseInteger(row[TubeColumn::Age]).value_or(f.age);
  f.caseNumber = row[TubeColumn::CaseNumber];
  f.department = row[TubeColumn::Department];
  f.inpatientNumber = row[TubeColumn::InpatientNumber];
  f.bed = row[TubeColumn::Bed];
  f.sampleNumber = row[TubeColumn::SampleNumber];
  f.dilution = row[TubeColumn::Dilution];
  // Any item without the endotoxin word loads as the glucan item.
  f.item = row[TubeColumn::Item].contains(kEndotoxinWord) ? kEndotoxinItem : kGlucanItem;
  f.qcPotency = row[TubeColumn::QcPotency];
  const QString& kind = row[TubeColumn::SampleKind];
  f.sampleKind = kind.contains(QStringLiteral("血浆"))   ? QStringLiteral("血浆")
                 : kind.contains(QStringLiteral("血清")) ? QStringLiteral("血清")
                                                         : QStringLiteral("其它");
  f.doctor = row[TubeColumn::Doctor];
  f.validity = row[TubeColumn::Validity];
  f.lot = row[TubeColumn::Lot];
  f.operatorName = row[TubeColumn::Operator];
}

bool TubeTable::editRow(SetupForm& form, int c) {
  const bool single = cell(c, TubeColumn::Parallel) == QStringLiteral("1");
  const QString key = identity(c);
  // For a pair, the first row with the same identity is edited; an empty identity gives 0, which
  // is refused below.
  const int first = single ? c : key.isEmpty() ? 0 : firstRowWithIdentity(key);
  const QString question = single ? QStringLiteral("是否编辑第%1行？").arg(c)
                                  : QStringLiteral("是否编辑第%1、%2行？").arg(first).arg(first + 1);
  if (!prompter_.question(question)) return false;
  if (first < 1 || cell(first, TubeColumn::Name).isEmpty() || cell(first, TubeColumn::Lot).isEmpty()) {
    prompter_.error(QStringLiteral("空孔无法编辑，请选择孔位置直接填表！"));
    return false;
  }
  loadRow(rows_[c], form.fields);
  // setLot runs first and sets the parallel count from the kit; setParallel then replaces it with
  // the number of rows the sample actually occupies.
  form.setLot(form.fields.lot);
  form.fields.startTube = first;
  form.setParallel(single ? 1 : rowsWithIdentity(key));
  return true;
}

bool TubeTable::deleteRow(int c) {
  const QString& parallel = cell(c, TubeColumn::Parallel);
  // Only a row that carries a parallel count, the first row of a sample, can be deleted.
  if (c < 1 || (parallel != QStringLiteral("1") && parallel != QStringLiteral("2"))) return false;
  if (parallel == QStringLiteral("1")) {
    if (!prompter_.question(QStringLiteral("是否删除第%1行？").arg(c))) return false;
    clearColumns(c, TubeColumn::Name, TubeColumn::Parallel);
    return true;
  }
  const int found = firstRowWithIdentity(identity(c));
  // When no row has the identity, the clicked row is treated as the first row of the pair.
  const int f = found > 0 ? found : c;
  if (!prompter_.question(QStringLiteral("是否删除第%1、%2行？").arg(f).arg(f + 1))) return false;
  // Name through Parallel is cleared on both rows, the result and sequence included; the tube
  // numbers stay.
  clearColumns(f, TubeColumn::Name, TubeColumn::Parallel);
  clearColumns(f + 1, TubeColumn::Name, TubeColumn::Parallel);
  return true;
}

}  // namespace tubalyx
