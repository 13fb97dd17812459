#pragma once
// The qualitative judgement of a stored clinical result ("-", "±", "+") and the texts printed
// with it: item name, reference value and the four notes of the result sheet.
#include <QString>
#include <QStringList>

namespace tubalyx {

struct Judgement {
  QString mark;     // "-", "±", "+", "试  剂" for a failed reagent run, empty when unreadable
  QString unit;     // a blank and the unit (" EU/mL"), empty for a failed run
  bool readable = true;  // false when the value is neither "Error..." nor a number and a unit
};

// Judges a 实测值 text such as "0.02 EU/mL", "<0.025 EU/mL", ">500 pg/mL" or "Error!". A value
// clipped to a limit is judged on the limit's number.
Judgement JudgeResult(const QString& value);

struct ItemTexts {
  QString name;       // "真菌(1-3)-β-D葡聚糖" or "革兰氏阴性菌脂多糖"
  QString reference;  // "0-100.5" or "0-0.053"
  QStringList notes;  // four lines
};

// By the stored 检测项目: glucan when it contains "真菌", else lipopolysaccharide.
ItemTexts ItemTextsFor(const QString& item);

}  // namespace tubalyx
