/*
 * Builds the single-sample list and its stored rows from the analysis grid, parses a run's
 * test-date text, and relates tube numbers to tube-map cells and symbols. SampleRows pairs each
 * sample row with its spiked twin, and ReportRows copies that list under one assay date.
 */
#include "product/SampleList.h"

#include "kinetics/NumberText.h"
#include "product/ProductItem.h"

namespace tubalyx {

namespace G = GridColumn;

QString ResultWithoutUnit(const QString& result) {
  QString text = result;
  // Every listed character is removed wherever it stands, so "0.25 EU/mL" becomes "0.25"; running
  // it again changes nothing.
  for (QChar c : {QChar(' '), QChar('E'), QChar('U'), QChar('/'), QChar('m'), QChar('g'), QChar('L')}) text.remove(c);
  return text;
}

QList<SampleListRow> SampleRows(const AnalysisGridRows& grid) {
  QList<SampleListRow> rows;
  for (const GridRow& row : grid) {
    if (!row[G::Name].contains(kSampleWord) || row[G::Result].isEmpty()) continue;
    SampleListRow sample{QString::number(rows.size() + 1), row[G::Name], row[G::Lot], row[G::Dilution],
                         ResultWithoutUnit(row[G::Result]), {}};
    // The twin is any row with the same name, lot and dilution that has both a concentration and a
    // recovery. The last such row in the grid wins, and the row itself counts when it has them.
    for (const GridRow& twin : grid)
      if (twin[G::Name] == row[G::Name] && twin[G::Lot] == row[G::Lot] && twin[G::Dilution] == row[G::Dilution] &&
          !twin[G::Concentration].isEmpty() && !twin[G::Recovery].isEmpty())
        sample.recovery = twin[G::Recovery];
    rows << sample;
  }
  return rows;
}

QList<InstruReportRow> ReportRows(const QList<SampleListRow>& samples, const QString& assayDate) {
  QList<InstruReportRow> rows;
  for (const SampleListRow& s : samples) {
    InstruReportRow row;
    row.sampleName = s.name;
    row.assayDate = assayDate;
    row.sampleLot = s.lot;
    row.dilution = s.dilution;
    row.originConc = ResultWithoutUnit(s.result);
    row.recovery = s.recovery;
    rows << row;
  }
  return rows;
}

std::optional<QDateTime> AssayDateTime(const QString& testDate) {
  const qsizetype underscore = testDate.indexOf(QLatin1Char('_'));
  const qsizetype colon = testDate.indexOf(QLatin1Char(':'));
  if (underscore < 0 || colon < underscore) return std::nullopt;
  // Example "2017-05-03_09:41:07": the underscore is at 10 and the colon at 13, so the hour is
  // text 11-12, the minutes 14-15 and the seconds 17-18.
  const QDate date(testDate.mid(0, 4).toInt(), testDate.mid(5, 2).toInt(), testDate.mid(8, 2).toInt());
  const QTime time(testDate.mid(underscore + 1, colon - underscore - 1).toInt(), testDate.mid(colon + 1, 2).toInt(),
                   testDate.mid(colon + 4, 2).toInt());
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

MapCell MapCellOfTube(int tube) { return {(tube - 1) / 16, (tube - 1) % 16}; }

QString TubeSymbol(const GridRow& row, const QString& standardWord) {
  const QString& name = row[G::Name];
  // Order matters: an excluded tube shows "×" even when its name also holds a control, standard or
  // sample word.
  if (name.contains(kInvalidWord)) return QStringLiteral("×");
  if (name.contains(QStringLiteral("阴性对照"))) return QStringLiteral("◇");
  if (name.contains(QStringLiteral("阳性对照"))) return QStringLiteral("◆");
  if (name.contains(standardWord)) return QStringLiteral("☆");
  if (name.contains(kSampleWord))
    return ParseDecimal(row[G::Concentration].trimmed()).value_or(0) > 0 ? QStringLiteral("●") : QStringLiteral("◎");
  return QStringLiteral(" ");
}

int TubeAtMapCell(const AnalysisGridRows& grid, MapCell cell) {
  const QString name = QChar('A' + cell.column) + QString::number(cell.row + 1);
  for (int i = 0; i < kGridRows; ++i)
    if (grid[size_t(i)][G::TubeNo].trimmed() == name) return i + 1;
  // Only the first kGridRows rows are searched and the first match wins. The fallback inverts
  // MapCellOfTube, so cell {1, 2} ("B3") gives tube 19.
  return cell.row + 1 + 16 * cell.column;
}

}  // namespace tubalyx
