#include "clinical/RecordEdit.h"
#include "clinical/StoredCurves.h"

#include <QFileInfo>

#include "base/SiteSettings.h"
#include "clinical/SiteSettingsFile.h"
#include "base/Prompter.h"
#include "clinical/ClinicalAnalysis.h"
#include "clinical/ClinicalAudit.h"
#include "db/AuditActions.h"
#include "clinical/FactorCheck.h"
#include "clinical/PickLists.h"
#include "clinical/RawDataFile.h"
#include "clinical/Recalculation.h"
#include "db/CliniExamStdTable.h"
#include "kinetics/AssayItems.h"
#include "kinetics/Dilution.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

// Instruments whose glucan factor is fixed whatever the site settings say.
const std::pair<const char*, const char*> kFixedGlucanFactors[] = {{"02-32-02", "1.0786838"}, {"321-05-001", "1"}};

const QString kLisSent = QStringLiteral("已上传");
const QString kLisNotSent = QStringLiteral("未上传");

}  // namespace

QStringList EditorFields::recordFields() const {
  return {name,     sex,       age,      caseNumber, department, inpatient, bed,      sampleNumber, dilution,
          item,     qcPotency, testTime, sampleKind, doctor,     tube,      validity, lot,          operatorName};
}

RecordEdit::RecordEdit(Database& db, DataPaths paths, SiteSettings& settings, Prompter& prompter, ClinicalAnalysis& analysis)
    : db_(db), paths_(std::move(paths)), settings_(settings), prompter_(prompter), analysis_(analysis) {
  for (const CliniExamStdRow& curve : LoadStoredCurves(db_, prompter_)) {
    const QPair<QString, QString> pair(curve.lot, curve.item);
    if (!lotItems_.contains(pair)) lotItems_ << pair;
  }
}

QStringList RecordEdit::lotsFor(const QString& item) const {
  QStringList lots;
  for (const auto& [lot, lotItem] : lotItems_)
    if (!lot.trimmed().isEmpty() && lotItem.trimmed() == item) lots << LotForComparison(lot.trimmed());
  return lots;
}

QString RecordEdit::unitFor(const QString& item) {
  return item == kEndotoxinItem ? QStringLiteral("EU/mL") : QStringLiteral("pg/mL");
}

void RecordEdit::open() {
  const CliniExamListRow row = analysis_.row(analysis_.current());
  doctors_ = ReadPickLists(paths_).doctors;
  EditorFields& f = shown_;
  f.name = row.value("姓名");
  f.sex = row.value("性别") == QStringLiteral("女") ? QStringLiteral("女") : QStringLiteral("男");
  f.age = row.value("年龄");
  f.caseNumber = row.value("病历号");
  f.department = row.value("科别");
  f.inpatient = row.value("住院号");
  f.bed = row.value("床号");
  f.sampleNumber = row.value("样品批号");
  f.dilution = row.value("稀释倍数");
  f.item = row.value("检测项目") == kEndotoxinItem ? kEndotoxinItem : kGlucanItem;
  f.qcPotency = row.value("质控品效价");
  f.testTime = row.value("送检日期");
  f.sampleKind = row.value("样品品种");
  f.doctor = row.value("送检医生");
  f.tube = row.value("试管编号").trimmed().isEmpty() ? QStringLiteral("1") : row.value("试管编号");
  f.validity = row.value("有效期");
  f.lot = row.contains("试剂批号") ? LotForComparison(row.value("试剂批号")) : QStringLiteral("No");
  f.operatorName = row.contains("检验员") ? row.value("检验员") : QStringLiteral("NoName");
  f.sequence = row.value("数据串3");
  f.instrument = row.value("仪器序列号").trimmed();
  const QString lis = row.value("LisFlag").trimmed();
  f.lisState = lis.isEmpty() || ParseInteger(lis) == 0 ? kLisNotSent : kLisSent;
  saveEnabled_ = true;
  if (!lotsFor(f.item).join(QString()).contains(f.lot)) {
    prompter_.error(QStringLiteral("无该批号试剂的标准曲线，无法计算！"));
    saveEnabled_ = false;
  }

  runFile_ = analysis_.runFile();
  record_ = 0;
  if (!table_.load(runFile_, paths_.inDatabaseFolder(QStringLiteral("123.txt")))) {
    prompter_.error(QStringLiteral("无数据文件！"));
    saveEnabled_ = false;
    return;
  }
  // The row's record by the same key as the recalculation uses: what the editor shows differs
  // from the stored texts where it fills a default ("男" for an empty 性别, a decoded lot).
  record_ = table_.findRecord(RunTable::rowKey(row));
  if (record_ == 0) {
    prompter_.error(kNoMatchingRecord);
    saveEnabled_ = false;
  }
}

bool RecordEdit::save(const EditorFields& f) {
  status_.clear();
  ReadSiteSettings(settings_, paths_.settingsFile());
  SiteSettings settings = settings_;
  for (const auto& [instrument, factor] : kFixedGlucanFactors)
    if (f.instrument == QString::fromUtf8(instrument)) settings.lines[1] = QString::fromUtf8(factor);
  // The saved row is recalculated at once: with a refused factor nothing is saved, so the row
  // never holds new particulars beside a result computed from the old ones.
  if (TellRefusedFactors(settings, paths_.settingsFile(), prompter_, kFactorsHoldBackEdit)) return false;
  if (f.sampleKind.contains(QStringLiteral("血清")) && f.item.contains(kEndotoxinWord)) {
    prompter_.error(QStringLiteral("脂多糖项目不检测血清！"));
    return false;
  }
  // A refused dilution would be stored beside a result it could never be recalculated with.
  if (!ParseDilution(f.dilution)) {
    prompter_.error(DilutionMessage(f.dilution));
    return false;
  }
  // Without its record the corrected row could never be tied to its readings again.
  if (record_ == 0) {
    prompter_.error(QFileInfo::exists(runFile_) ? kNoMatchingRecord : QString(QStringLiteral("无数据文件！")));
    return false;
  }
  const CliniExamListRow shownRow = analysis_.row(analysis_.current());
  const std::optional<QString> reason = analysis_.askReason(ClinicalChangeText(audit::kEditRecord, shownRow));
  if (!reason) return false;  // the corrections stay in the editor, nothing is written
  QStringList record = f.recordFields();
  record << QString() << QString() << QString() << table_.field(record_, RecordField::Readings1)
         << table_.field(record_, RecordField::Readings2) << f.sequence;
  // The copy goes to the file first: a row whose record failed to be written would lose its
  // readings, while a copy whose row failed to be written is merely unused.
  QString error;
  if (!RawDataFile::appendRecords(runFile_, {record}, &error)) {
    AppendErrorLine(QStringLiteral("修改后的记录未能写入：") + error);
    prompter_.error(QStringLiteral("修改后的记录未能写入数据文件（%1），未保存。").arg(error));
    return false;
  }
  const RowWrite written = writeRow(f, shownRow.value("Clini_ID").toLongLong(), *reason);
  if (written != RowWrite::Written) return written == RowWrite::Gone;
  status_ = analysis_.RecalculateRecord(settings, *reason);
  return true;
}

// The corrected particulars and one audit row per changed column, in one transaction. A row
// deleted meanwhile or a database that refuses is told.
RecordEdit::RowWrite RecordEdit::writeRow(const EditorFields& f, qint64 id, const QString& reason) {
  CliniExamListRow values;
  const QStringList fields = f.recordFields();
  for (int i = 0; i < fields.size(); ++i) values.insert(RecordColumns()[i], fields[i]);
  values.insert("数据串3", f.sequence);
  values.insert("LisFlag", f.lisState == kLisSent ? QStringLiteral("1") : QStringLiteral("0"));
  try {
    Transaction transaction(db_);
    if (!UpdateAuditedResult(db_, id, values, analysis_.auditActor(reason), audit::kEditRecord)) {
      prompter_.error(QStringLiteral("该记录已被删除，未保存！"));
      return RowWrite::Gone;
    }
    transaction.commit();
    return RowWrite::Written;
  } catch (const SqliteError& e) {
    AppendErrorLine(QStringLiteral("修改后的记录未能写入数据库：") + e.text());
    prompter_.error(QStringLiteral("修改后的记录未能写入数据库（%1）。").arg(e.text()));
    return RowWrite::Failed;
  }
}

}  // namespace tubalyx
