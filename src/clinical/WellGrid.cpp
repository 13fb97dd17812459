#include "clinical/WellGrid.h"

#include "clinical/ClinicalRun.h"
#include "clinical/TubeTable.h"
#include "instrument/EarlyWarnings.h"
#include "kinetics/AssayItems.h"
#include "log/TextLog.h"

namespace tubalyx {

namespace {

constexpr int kTurbidReading = 250;
const QColor kNormalGreen(0, 128, 0);

// The latest reading against the baseline; 1 before there is one.
double LatestRatio(const WellReadingTable& well) {
  const int n = well.count();
  if (n <= 16) return 1;
  const std::int64_t sum = std::int64_t(well.at(13)) + well.at(14) + well.at(15);
  if (sum <= 0) {
    AppendErrorLine(QStringLiteral(
        "if (StrtoIntDef(RawData[i,13],0)+StrtoIntDef(RawData[i,14],0)+StrtoIntDef(RawData[i,15],0))<>0"));
    return 1;
  }
  return 3.0 * well.at(n) / double(sum);
}

}  // namespace

WellMarkers ComputeWellMarkers(const ClinicalRun& run, const TubeTable& table) {
  WellMarkers markers;
  for (int w = 1; w <= kWellCount; ++w) {
    const QString& item = table.cell(w, TubeColumn::Item);
    const WellReadingTable& well = run.well(w);
    if (well.count() < 1) continue;
    // A stored sample's wells, glucan or lipopolysaccharide alike, until the tube is pulled.
    if (run.stored(w)) {
      markers.text[w - 1] = kStoredMarker;
      continue;
    }
    if (item.isEmpty()) continue;
    QString marker = item.contains(kEndotoxinWord) ? QStringLiteral("L")
                     : item.contains(QStringLiteral("葡聚糖")) ? QStringLiteral("B")
                                                               : QString();
    const int second = well.count() > 1 ? well.at(2) : 400;
    if (second < kTurbidReading) {
      marker += QStringLiteral("**");
      markers.tooTurbid = true;
    } else if (LatestRatio(well) > kAbnormalRiseRatio) {
      marker += QLatin1Char('*');
    }
    markers.text[w - 1] = marker;
  }
  return markers;
}

QColor WellCellColour(const QString& marker, int column, int row, int wellCount) {
  const QColor buttonFace(212, 208, 200);
  if (column == 0 || row == 0) return buttonFace;
  const QString m = marker.toUpper();
  if (m == QStringLiteral("B") || m == QStringLiteral("L") || m == kStoredMarker) return kNormalGreen;
  if (m == QStringLiteral("B*") || m == QStringLiteral("L*")) return Qt::red;
  if (m == QStringLiteral("B**") || m == QStringLiteral("L**")) return Qt::black;
  // A well the instrument does not have (none before the module scan; half a column with one
  // module of eight).
  if (WellAt(column, row) > wellCount) return buttonFace;
  return Qt::yellow;
}

}  // namespace tubalyx
