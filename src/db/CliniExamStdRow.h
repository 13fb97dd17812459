#pragma once
// One stored clinical standard curve as its texts stand in CliniExamStd: the lot may be a lot
// code, and coefficients, range and threshold are block-transposed when they contain "#".
#include <QList>
#include <QString>
#include <vector>

#include "kinetics/ClinicalCurveRow.h"

namespace tubalyx {

struct CliniExamStdRow {
  qint64 stdId = 0;       // Std_ID
  QString date;           // 检测时间
  QString operatorName;   // 检验员
  QString lot;            // 试剂批号
  QString item;           // 检测项目
  QString a, b, c;        // 系数a, 系数b, 系数c
  QString correlation;    // 相关系数
  QString minConc;        // 最小浓度
  QString maxConc;        // 最大浓度
  QString threshold;      // 达限值
  QString kitLot;         // 仪器温度, read as 试剂盒批号
};

// The texts of stored rows that the clinical curve set decodes, in table order.
inline std::vector<ClinicalCurveRow> ClinicalCurveRows(const QList<CliniExamStdRow>& rows) {
  std::vector<ClinicalCurveRow> curves;
  curves.reserve(rows.size());
  for (const CliniExamStdRow& row : rows)
    curves.push_back({row.stdId, row.lot, row.item, row.a, row.b, row.c, row.maxConc, row.threshold});
  return curves;
}

}  // namespace tubalyx
