/*
 * Stores each finished clinical sample twice: as a 24-line record appended to the run's raw-data
 * file, and as an audited CliniExamList row in the database. beginRun opens the file and fixes
 * testTime_, which goes into both the record and the row. store begins a run itself if none has
 * been begun, evaluates the sample, appends the record and then stores the row. A failed append is
 * logged and shown but does not stop the row from being stored. liveResult evaluates without
 * storing anything.
 */
#include "clinical/SampleStore.h"

#include "base/Clock.h"
#include "base/DataPaths.h"
#include "base/Prompter.h"
#include "clinical/ClinicalAudit.h"
#include "db/MissingReadings.h"
#include "db/RunWarningTable.h"
#include "db/Sqlite.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// Positions in the sample record (see RunSample).
enum Field {
  Tube = 0, Name, Sex, Age, CaseNumber, Department, InpatientNumber, Bed, SampleNumber, Dilution, Item,
  QcPotency, TestDate, SampleKind, Doctor, Validity, Lot, Operator, Sequence, Instrument, Receiver,
  ReceiveTime, SampleState, Diagnosis
};

}  // namespace

QString StoredReadingString(const Readings& readings) {
  QString text = readings.toReadingString();
  // A full run of 450 readings plus one gives 451; its text then loses its last character.
  if (readings.count() == kFullRunReadings + 1) text.chop(1);
  return text;
}

SampleStore::SampleStore(Database& db, const DataPaths& paths, const Evaluation& evaluation, Prompter& prompter,
                         QString user, const Clock& clock)
    : db_(db), paths_(paths), evaluation_(evaluation), prompter_(prompter), user_(std::move(user)), clock_(clock) {}

void SampleStore::beginRun(const QString& testDate, const QString& startTime) {
  file_ = std::make_unique<RawDataFile>(paths_, testDate, startTime);
  // testDate D and startTime " T " give "D_T". store's own call passes an empty start time, which
  // gives "D_".
  testTime_ = testDate + QLatin1Char('_') + startTime.trimmed();
}

SampleResult SampleStore::evaluate(const RunSample& s, bool measuring) const {
  const QStringList& r = s.record;
  // measuring is true for liveResult's evaluation and false for the one store keeps.
  return evaluation_.evaluate({r[Dilution], r[Item], r[SampleKind], r[Lot], r[Tube].toInt(), s.tubes, measuring});
}

void SampleStore::keepWarnings(const QList<EarlyWarning>& raised) {
  try {
    // The first failing insert ends the loop, so later warnings are not stored. The error is
    // logged, not rethrown.
    for (const EarlyWarning& w : raised) AppendRunWarning(db_, kClinicalRunMode, testTime_, StoredForm(w));
  } catch (const SqliteError& e) {
    AppendErrorLine(e.text());
  }
}

SampleResult SampleStore::liveResult(const RunSample& sample) { return evaluate(sample, true); }

QStringList SampleStore::recordLines(const RunSample& s, const SampleResult& result) const {
  const QStringList& r = s.record;
  // Fields 1 to 11 (Name to QcPotency) are taken as a block. The lines below follow RecordField
  // order up to Sequence, 24 in all, with testTime_ as field 12 instead of the record's test date.
  QStringList lines = r.mid(Name, QcPotency - Name + 1);
  lines << testTime_ << r[SampleKind] << r[Doctor] << r[Tube] << r[Validity] << r[Lot] << r[Operator];
  lines << result.meanTime << result.measured << result.cv;
  // A single-tube sample still writes an empty field 23, so Sequence stays field 24.
  lines << StoredReadingString(s.tubes[0]) << (s.tubeCount > 1 ? StoredReadingString(s.tubes[1]) : QString());
  lines << r[Sequence];
  return lines;
}

CliniExamListRow SampleStore::tableRow(const RunSample& s, const SampleResult& result) const {
  // Columns filled straight from the sample record.
  static const std::pair<const char*, Field> kFromRecord[] = {
      {"姓名", Name},          {"性别", Sex},         {"年龄", Age},           {"病历号", CaseNumber},
      {"科别", Department},    {"住院号", InpatientNumber}, {"床号", Bed},     {"样品批号", SampleNumber},
      {"稀释倍数", Dilution},  {"检测项目", Item},    {"质控品效价", QcPotency}, {"样品品种", SampleKind},
      {"送检医生", Doctor},    {"试管编号", Tube},    {"有效期", Validity},    {"试剂批号", Lot},
      {"检验员", Operator},    {"数据串3", Sequence}, {"仪器序列号", Instrument}, {"接收者", Receiver},
      {"接收时间", ReceiveTime}, {"样本状态", SampleState}, {"诊断", Diagnosis}};
  CliniExamListRow row;
  for (const auto& [column, field] : kFromRecord) row.insert(QString::fromUtf8(column), s.record[field]);
  // The state of the readings has a field of its own; 样本状态 stays as typed.
  row.insert(kReadingsMissingColumn, ReadingsStateText(result.readings));
  // 送检日期 gets testTime_, the same text written as record field 12, so RunTable::rowKey and the
  // record's key agree on it.
  row.insert(QStringLiteral("送检日期"), testTime_);
  row.insert(QStringLiteral("平均时间"), result.meanTime);
  row.insert(QStringLiteral("实测值"), result.measured);
  row.insert(QStringLiteral("变异系数"), result.cv);
  // Empty when no run file exists.
  row.insert(QStringLiteral("DataFilePath"), file_ ? paths_.toStoredPath(file_->path()) : QString());
  return row;
}

SampleResult SampleStore::store(const RunSample& sample) {
  const SampleResult result = evaluate(sample, false);
  const QString name = sample.record[Name];
  // A sample stored before beginRun starts a run on its own test date with an empty start time.
  if (!file_) beginRun(sample.record[TestDate], QString());
  QString reason;
  const bool recorded = file_->append(recordLines(sample, result), &reason);
  if (!recorded) {
    AppendErrorLine(QStringLiteral("原始数据写入失败：") + reason);
    prompter_.error(QStringLiteral("第%1管标本“%2”的原始数据未能写入数据文件（%3）。")
                        .arg(sample.record[Tube], name, reason));
  }
  // The row is stored even when the record was not written. recorded only changes the message
  // shown if the database write fails.
  storeRow(sample, result, recorded);
  return result;
}

// One transaction holds the row and its audit rows: the tick commits once, and a row whose
// audit rows cannot be written is not stored (its record waits in the file for the start-up
// check).
void SampleStore::storeRow(const RunSample& sample, const SampleResult& result, bool recorded) {
  AuditActor actor;
  actor.user = user_;
  actor.at = clock_.now();
  try {
    Transaction transaction(db_);
    InsertAuditedResult(db_, tableRow(sample, result), actor);
    transaction.commit();
  } catch (const SqliteError& e) {
    AppendErrorLine(QStringLiteral("检测结果写入数据库失败：") + e.text());
    // file_ is non-null here because store calls beginRun before storeRow when no file exists.
    const QString kept = recorded ? QStringLiteral("原始数据已写入") + file_->path()
                                  : QStringLiteral("请记下结果：平均时间 %1，实测值 %2，变异系数 %3")
                                        .arg(result.meanTime, result.measured, result.cv);
    prompter_.error(QStringLiteral("第%1管标本“%2”的检测结果未能保存到数据库（%3），%4。")
                        .arg(sample.record[Tube], sample.record[Name], e.text(), kept));
  }
}

}  // namespace tubalyx
