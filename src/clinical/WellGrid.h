#pragma once
// The grid of 128 coloured cells (8 columns of 16 wells) that tells at a glance which wells
// hold a usable sample: "L"/"B" normal, with "*" when the signal rose above its baseline,
// with "**" when the tube is too turbid to be measured; a stored sample's wells keep the
// normal colour with their own marker (yellow would say "not saved").
#include <QColor>
#include <QString>
#include <array>

#include "clinical/RunLength.h"

namespace tubalyx {

class ClinicalRun;
class TubeTable;

inline constexpr int kGridColumns = 8;
inline constexpr int kGridRows = 16;

// The marker of a well whose sample has been stored.
inline const QString kStoredMarker = QStringLiteral("√");

struct WellMarkers {
  std::array<QString, kWellCount> text;  // index 0 = well 1
  bool tooTurbid = false;                // some well is marked "**": sound the beep once
};

WellMarkers ComputeWellMarkers(const ClinicalRun& run, const TubeTable& table);

// Column 1..8 and row 1..16 of a well, and back.
inline int GridColumnOf(int well) { return (well + kGridRows - 1) / kGridRows; }
inline int GridRowOf(int well) { return (well - 1) % kGridRows + 1; }
inline int WellAt(int column, int row) { return (column - 1) * kGridRows + row; }

// The colour of a grid cell (column and row 1-based; 0 is the heading) for its marker text;
// `wellCount` of the instrument decides which columns exist.
QColor WellCellColour(const QString& marker, int column, int row, int wellCount);

}  // namespace tubalyx
