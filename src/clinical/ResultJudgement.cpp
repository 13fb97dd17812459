/*
 * Turns a stored 实测值 text into a mark ("-", "±", "+") and a unit, and picks the item's printed
 * name, reference range and notes. JudgeResult removes any list after a comma and any bound sign,
 * then takes the last five characters as the unit and parses the rest as a number. markOf then
 * judges that number on glucan thresholds when the unit contains "pg", else on lipopolysaccharide
 * thresholds.
 */
#include "clinical/ResultJudgement.h"

namespace tubalyx {

namespace {

constexpr int kUnitLength = 5;  // "EU/mL", "pg/mL"

// The value with any list after a "," and any "<" or ">" bound sign taken off.
QString numberAndUnit(const QString& value) {
  QString cut = value.section(',', 0, 0);
  for (const QChar sign : {QChar('>'), QChar('<')}) {
    const int at = cut.indexOf(sign);
    if (at >= 0) cut = cut.mid(at + 1);
  }
  return cut;
}

QString markOf(double number, bool glucan) {
  // Glucan example: 120 pg/mL is above 100.5 and not above 151.5, so it is "±".
  if (glucan) return number <= 100.5 ? "-" : number > 151.5 ? "+" : "±";
  return number <= 0.053 ? "-" : number <= 0.109 ? "±" : "+";
}

}  // namespace

Judgement JudgeResult(const QString& value) {
  if (value.contains("Error")) return {"试  剂", {}, true};
  const QString cut = numberAndUnit(value);
  // The unit keeps one more character, the blank before it. "<0.025 EU/mL" is cut to "0.025
  // EU/mL", which gives " EU/mL" and the number 0.025, judged "-".
  const QString unit = cut.right(kUnitLength + 1);
  bool ok = false;
  const double number = cut.left(cut.size() - kUnitLength).trimmed().toDouble(&ok);
  if (!ok || cut.size() <= kUnitLength) return {{}, unit, false};
  return {markOf(number, unit.contains("pg")), unit, true};
}

ItemTexts ItemTextsFor(const QString& item) {
  const QStringList common = {"* 检验结果仅供临床诊断参考。",
                              "检测结果:‘±’为感染初期，应连续检测；‘-’表示阴性结果；‘+’表示阳性结果。"};
  if (item.contains("真菌"))
    return {"真菌(1-3)-β-D葡聚糖", "0-100.5",
            common + QStringList{"1、真菌(1-3)-β-D葡聚糖（BG）以pg/mL为单位；",
                                 "2、真菌(1-3)-β-D葡聚糖检测值：100.5pg/mL-151.5pg/mL是感染初期，小于100.5pg/ml是阴性，"
                                 "大于151.5pg/mL是阳性。"}};
  return {"革兰氏阴性菌脂多糖", "0-0.053",
          common + QStringList{"1、革兰氏阴性菌脂多糖（LPS）以EU/mL为单位；",
                               "2、革兰氏阴性菌脂多糖检测值：0.053EU/mL-0.109EU/mL是感染初期，小于0.053EU/mL是阴性，"
                               "大于0.109EU/mL是阳性。"}};
}

}  // namespace tubalyx
