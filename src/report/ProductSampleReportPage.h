#pragma once
// The printed report of one product sample ("细菌内毒素检测报告单"): who sent it and when,
// the one-row result table with its recovery, the notes and the signatures. Positions and
// font heights are report units at 100 %; the scale multiplies them and cuts to whole units.
#include <QString>
#include <QStringList>

#include "report/PageSource.h"
#include "report/VerdictHead.h"

namespace tubalyx {

class Canvas;

struct ProductSampleReport {
  QString siteName;  // the title line
  QString hospital;  // the form's "医院名称："
  QString lot, sampleName, department;
  QString sampledAt, receivedAt;  // date and time as shown
  QStringList resultTable;        // row 1 (headings) then row 2, three cells each
  QStringList notes;              // lines 1 to 7 are printed
  QString tester, reviewer, reviewDate;
  VerdictHead verdict;  // of the run the sample was tested in, beside the title
  int scalePercent = 150;
};

void DrawProductSampleReport(Canvas& canvas, const ProductSampleReport& report);
PageSource ProductSampleReportPages(const ProductSampleReport& report);

}  // namespace tubalyx
