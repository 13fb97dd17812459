#pragma once
// The printed run report of a product analysis: up to four pages of 32 grid rows each, with
// the head, the equation and correlation, the table of valid tubes, signatures, notes and
// "第  j/m  页". Positions and font heights are report units at 100 %; the scale multiplies
// them and truncates to whole device units.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "product/AnalysisGrid.h"
#include "product/ProductDataFile.h"
#include "report/PageSource.h"
#include "report/VerdictHead.h"

namespace tubalyx {

class Canvas;

// 检验日期, 检验员, 试剂批号, 仪器编号, 反应器温度, BET水批号, 标准品批号, 室温, 工作波长
using RunReportHead = std::array<QString, 9>;

struct ProductRunReport {
  QString hospital;
  RunReportHead head;
  QString equation, correlation;
  VerdictHead verdict;  // under the equation, above the table
  QStringList headers;  // the grid's twelve column headings
  AnalysisGridRows grid{};
  // Readings per tube that the instrument never gave (carried over a lost slot): such tubes
  // are marked "*" before their number, with a note under the table saying what it means.
  std::array<int, kGridRows> lostReadings{};
  bool glucan = false;
  QStringList notes;  // lines 1 to 7 are printed
  int scalePercent = 150;
  // Further pages printed after the table's pages (each its own print job), drawn with the
  // report's scale, for sections the table pages have no room for.
  std::vector<std::function<void(Canvas& canvas, int scalePercent)>> furtherPages;
};

// The head block's texts from the run's head: the wavelength up to "nm", the instrument
// number after the wavelength text's first ":".
RunReportHead MakeRunReportHead(const ProductHead& head);
QString WavelengthShown(const QString& wavelength);
QString InstrumentNumber(const QString& wavelength);

// Number of pages the report counts: from the rows (heading included) whose name is longer
// than 2 characters.
int RunReportPageCount(const AnalysisGridRows& grid);
// Blocks (0..3) that print a page: those with any name, lot or dilution.
QList<int> RunReportBlocks(const AnalysisGridRows& grid);
// The mark before the number of a tube with lost readings, and the note under the table of a
// page with tubes so marked (the analysis window shows both the same way).
inline const QString kLostReadingsMark = QStringLiteral("*");
inline const QString kLostReadingsNote =
    QStringLiteral("* 该管有读数缺失：仪器未应答的测量以前一读数补位，不作测得值使用；达限时间“读数缺失”者需复检。");

// Draws one block's page.
void DrawRunReportPage(Canvas& canvas, const ProductRunReport& report, int block);
// All pages, separated by newPage().
void DrawRunReport(Canvas& canvas, const ProductRunReport& report);
// The pages for the print path: one per printed block, then the further pages.
PageSource ProductRunReportPages(const ProductRunReport& report);

}  // namespace tubalyx
