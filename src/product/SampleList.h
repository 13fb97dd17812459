#pragma once
// From the analysis grid to what the single-sample tab lists and result storage keeps: one
// row per sample group with its result and the recovery of its spiked twin; and the symbol
// of each tube on the tube map.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "db/InstruReportDataTable.h"
#include "product/AnalysisGrid.h"

namespace tubalyx {

struct SampleListRow {
  QString number, name, lot, dilution, result, recovery;
};

// Rows whose name contains "样品" and whose result is not empty, in grid order. The result
// loses its blanks and unit letters (E, U, /, m, g, L; a glucan result keeps its "p").
QList<SampleListRow> SampleRows(const AnalysisGridRows& grid);
QString ResultWithoutUnit(const QString& result);
// The stored rows of the sample list (D_Type "细菌内毒素").
QList<InstruReportRow> ReportRows(const QList<SampleListRow>& samples, const QString& assayDate);
// The sampling and receiving time of the form: the run's 检验日期 "2017-05-03_09:41:07". No
// value when the text does not hold a date and time at the usual places.
std::optional<QDateTime> AssayDateTime(const QString& testDate);

// The tube map: column ceil(n/16) ("A".."H"), row (n-1) mod 16 + 1.
struct MapCell {
  int column = 0;  // 0..7
  int row = 0;     // 0..15
};
MapCell MapCellOfTube(int tube);
// "×" excluded, "◇" negative control, "◆" positive control, "☆" standard, "●" spiked sample,
// "◎" sample, " " anything else.
QString TubeSymbol(const GridRow& row, const QString& standardWord);
// The tube under a map cell: the grid row whose tube-number text is the cell's name ("B3"),
// otherwise row + 16 x column + 1.
int TubeAtMapCell(const AnalysisGridRows& grid, MapCell cell);

}  // namespace tubalyx
