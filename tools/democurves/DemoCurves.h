#pragma once
// Curve files and scanned-code texts for demonstration lots, in the maker's layout, so that a
// demonstration installation can import curves that agree with the simulated instrument.
#include <QList>
#include <QString>
#include <QStringList>

namespace tubalyx {

// lg T = a + b*x + c*x^2 with x = lg C for a kinetic threshold; OD = a + b*C for a read time.
struct DemoCurve {
  double threshold = 0;  // 95, 94, 90, 85 percent, or 3600 / 4500 seconds for the OD curve
  double a = 0, b = 0, c = 0;
  double r = 0;  // correlation shown with the curve
  double minConc = 0, maxConc = 0;
};

struct DemoLot {
  QString lot;   // plain lot number holding "BG" (glucan) or "LPS" (endotoxin), 7 characters or more
  QString item;  // "真菌葡聚糖" or "脂多糖"
  QString date;  // "YYYY-MM-DD"
  QString operatorName;
  QList<DemoCurve> curves;
};

// The lines of the curve file for curve `index` of the lot; the set's shares add up to 10000.
QStringList DemoCurveFileLines(const DemoLot& lot, int index);
// Writes one file per curve, named lot + "_" + threshold + ".std"; returns the paths written,
// or an empty list with *error set.
QStringList WriteDemoCurveSet(const QString& folder, const DemoLot& lot, QString* error = nullptr);
// The lot's code as the scanner types it (324 or 330 characters), from its first five curves.
// Empty when the lot has fewer than five curves or its fields do not fit 330 characters.
QString DemoScanCode(const DemoLot& lot);

}  // namespace tubalyx
