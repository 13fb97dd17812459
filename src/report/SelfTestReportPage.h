#pragma once
// The printed self-test report: one page with the 16 x 8 table of the wells' grid texts
// (baseline and deviations), the instrument, temperature and test time, the wells whose
// readings strayed past the limit, signature lines and the date. Positions and font heights
// are printer units at a print scale of 100 %.
#include <QString>
#include <QStringList>
#include <vector>

#include "report/PageSource.h"

namespace tubalyx {

class Canvas;

struct SelfTestReport {
  QStringList cells;  // 128 grid texts, well 1 first
  QString model;      // 仪器型号
  QString temperature;
  QString testTime;
  QString date;  // today as "YYYY-MM-DD"
  std::vector<int> flaggedWells;
  double flagLimitPerMille = 10;
  int scalePercent = 150;
};

inline const QString kSelfTestReportTitle = QStringLiteral("动态试管检测仪自检报告");

void DrawSelfTestReport(Canvas& canvas, const SelfTestReport& report);
// The report as the print path takes it: one page.
PageSource SelfTestReportPages(const SelfTestReport& report);
// The two lines a table cell prints: up to the first ",", then up to 10 characters after it.
QStringList SelfTestCellLines(const QString& cell);
// "自检结果：" followed by the flagged wells ("偏差超过±10‰: 017, 045"), or "正常" when none.
QString SelfTestVerdict(const std::vector<int>& flaggedWells, double limitPerMille);

}  // namespace tubalyx
