#pragma once
// The printed run report of a product analysis: up to four pages of 32 grid rows each, with
// the head, the equation and correlation, the table of valid tubes, signatures, notes and
// "第  j/m  页". Positions and font heights are report units at 100 %; the scale multiplies
// them and truncates to whole device units.
#include <QString>
#include <QStringList>
#include <array>

#include "product/AnalysisGrid.h"

namespace tubalyx {

class Canvas;

struct ProductRunReport {
  QString hospital;
  // 检验日期, 检验员, 试剂批号, 仪器编号, 反应器温度, BET水批号, 标准品批号, 室温, 工作波长
  std::array<QString, 9> head;
  QString equation, correlation;
  QStringList headers;  // the grid's twelve column headings
  const AnalysisGridRows* grid = nullptr;
  bool glucan = false;
  QStringList notes;  // lines 1 to 7 are printed
  int scalePercent = 150;
};

// Number of pages the report counts: from the rows (heading included) whose name is longer
// than 2 characters.
int RunReportPageCount(const AnalysisGridRows& grid);
// Blocks (0..3) that print a page: those with any name, lot or dilution.
QList<int> RunReportBlocks(const AnalysisGridRows& grid);
// Draws one block's page.
void DrawRunReportPage(Canvas& canvas, const ProductRunReport& report, int block);
// All pages, separated by newPage().
void DrawRunReport(Canvas& canvas, const ProductRunReport& report);

}  // namespace tubalyx
