#pragma once
// Stored clinical results for the analysis tests: curves whose concentrations are known by
// hand, tubes whose onset times are known by hand, and a result row with its raw-data record.
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "clinical/RawDataFile.h"
#include "clinical/RunTable.h"
#include "db/CliniExamStdRow.h"
#include "kinetics/AssayItems.h"
#include "kinetics/Readings.h"

namespace analysis_fixtures {

using namespace tubalyx;

// lg T = a + x² (x = lg C): at onset time `time` the falling root gives `bare` at dilution 1
// and factor 1 (pg/mL for glucan, EU/mL otherwise).
inline CliniExamStdRow KineticCurve(const QString& item, int percent, double time, double bare,
                                    const QString& lot = "LOT") {
  const double x = std::log10(bare / (item == kGlucanItem ? 1000 : 1));
  CliniExamStdRow row;
  row.item = item;
  row.lot = lot;
  row.threshold = QString::number(percent);
  row.a = QString::number(std::log10(time) - x * x, 'g', 17);
  row.b = "0";
  row.c = "1";
  return row;
}

// OD = C at the read time.
inline CliniExamStdRow OdCurve(const QString& item, int readTime) {
  CliniExamStdRow row;
  row.item = item;
  row.lot = "LOT";
  row.threshold = QString::number(readTime);
  row.a = "0";
  row.b = "1";
  row.c = "0";
  return row;
}

// Kinetic curves at 94, 90 and 85 % for the onset times of Falling(…, 5, …).
inline std::vector<CliniExamStdRow> Kinetic(const QString& item, double c94, double c90, double c85) {
  return {KineticCurve(item, 94, 1120, c94), KineticCurve(item, 90, 1200, c90), KineticCurve(item, 85, 1300, c85)};
}

// Flat at 1000 until reading `from`, then falling by `slope` per reading down to `floor`.
// From 100 with slope 5 the onset times are 1120 s (94 %), 1200 s (90 %) and 1300 s (85 %).
inline Readings Falling(int count, double slope, int floor, int from = 100) {
  std::vector<std::int32_t> v;
  for (int i = 1; i <= count; ++i) v.push_back(std::max(int(1000 - slope * std::max(i - from, 0)), floor));
  return Readings::fromValues(v);
}

// A stored result with its particulars; the reading strings go to its record only.
inline CliniExamListRow ResultRow(const QString& name, const QString& item, const QString& kind,
                                  const QString& dilution, const QString& testTime = "2017-05-12_10:23:45") {
  return {{"姓名", name},         {"性别", "男"},          {"年龄", "40"},        {"病历号", "B" + name},
          {"科别", "内科"},       {"住院号", ""},          {"床号", "3"},         {"样品批号", "S1"},
          {"稀释倍数", dilution}, {"检测项目", item},      {"质控品效价", ""},    {"送检日期", testTime},
          {"样品品种", kind},     {"送检医生", "李"},      {"试管编号", "5"},     {"有效期", "2019-04"},
          {"试剂批号", "LOT"},    {"检验员", "TEVO"},      {"平均时间", "1"},     {"实测值", "old"},
          {"变异系数", "old"},    {"数据串3", "007"},      {"仪器序列号", "32-0017"}};
}

// The record the acquisition would have written for the row and its tubes.
inline QStringList RecordOf(const CliniExamListRow& row, const Readings& s1, const Readings& s2) {
  QStringList record;
  for (const QString& column : RecordColumns()) record << row.value(column);
  record[RecordField::Readings1 - 1] = s1.toReadingString();
  record[RecordField::Readings2 - 1] = s2.count() ? s2.toReadingString() : QString();
  return record;
}

}  // namespace analysis_fixtures
