/*
 * Builds one patient's result sheet from a stored result row: the particulars, the one-row result
 * table and the item's notes. MakeResultSheet judges 实测值 with JudgeResult and takes name,
 * reference and notes from ItemTextsFor. The printed page later reads the sheet together with
 * SheetParticulars and ResultTableHeader, whose order matches resultCells.
 */
#include "clinical/ResultSheet.h"

#include "clinical/ResultJudgement.h"
#include "db/MissingReadings.h"

namespace tubalyx {

const QList<SheetParticular>& SheetParticulars() {
  // The 样本编号 particular reads column 标本编号, which MakeResultSheet fills from 样品批号 when the row
  // lacks it.
  static const QList<SheetParticular> particulars = {
      {"姓   名", "姓  名: ", "姓名"},          {"科   别", "科    别: ", "科别"},
      {"样本品种", "样本类型: ", "样品品种"},    {"性   别", "性  别: ", "性别"},
      {"住 院 号", "住 院 号: ", "住院号"},      {"样本编号", "样本编号: ", "标本编号"},
      {"年    龄", "年  龄: ", "年龄"},          {"床    号", "床    号: ", "床号"},
      {"样本状态", "样本状态: ", "样本状态"},    {"病 历 号", "病历号: ", "病历号"},
      {"送检医生", "送检医生: ", "送检医生"},    {"诊   断", "诊  断: ", "诊断"},
  };
  return particulars;
}

const QStringList& ResultTableHeader() {
  static const QStringList titles = {" 序号", "检测项目", "检测值", "单位", "样品品种", "检测结果", "参考值"};
  return titles;
}

QString MissingReadingsLine(const ResultSheet& sheet) {
  return sheet.missingReadings.isEmpty() ? QString() : QStringLiteral("注：") + sheet.missingReadings;
}

ResultSheet MakeResultSheet(const CliniExamListRow& row, const QString& reportDate) {
  const QString missing = row.value(kReadingsMissingColumn);
  // A sample to be measured again is reported without value, unit or judgement.
  const bool retest = NeedsRetest(missing);
  const QString value = retest ? QString() : row.value("实测值");
  // A retest gets a default Judgement, so mark and unit stay empty.
  const Judgement judgement = retest ? Judgement{} : JudgeResult(value);
  const ItemTexts texts = ItemTextsFor(row.value("检测项目"));
  ResultSheet sheet;
  sheet.row = row;
  // Inserted only when absent, so a 标本编号 already in the row is kept.
  if (!sheet.row.contains("标本编号")) sheet.row.insert("标本编号", row.value("样品批号"));
  // The value drops its last five characters: "0.02 EU/mL" becomes "0.02 ", trimmed to "0.02". The
  // unit comes from the judgement with its blank trimmed.
  sheet.resultCells = {"1",  texts.name,     value.left(value.size() - 5).trimmed(), judgement.unit.trimmed(),
                       row.value("样品品种"), judgement.mark, texts.reference};
  sheet.notes = texts.notes;
  sheet.receiver = row.value("接收者");
  sheet.receivedAt = row.value("接收时间");
  sheet.reportDate = reportDate;
  sheet.missingReadings = missing;
  return sheet;
}

}  // namespace tubalyx
