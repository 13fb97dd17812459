#pragma once
// Standard curve files (".std"): one value per line in the narrow code page with CR LF. Lines
// 1-9 are the run's head, then the coefficients, range, threshold "95", the layout marker
// ("TTR" linear, "TTR_P" quadratic), the point count and the points as line pairs.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "product/StandardCurve.h"
#include "product/StandardSeries.h"

namespace tubalyx {

inline const QString kCurveFileError = QStringLiteral("标准曲线文件内容错误！");

// 检验日期, 检验员, LysateLotNo, LysateSens, EndotoxinLotNo, BETWaterLotNo, RoomTemp,
// IncubatorTemp, Wavelength of the run's test head.
struct CurveFileHead {
  std::array<QString, 9> lines;
};

QStringList CurveFileLines(const CurveFileHead& head, const StandardCurve& curve,
                           const std::vector<StandardPointText>& points);
// Replaces the file as a whole (temporary file and rename).
bool WriteCurveFile(const QString& path, const CurveFileHead& head, const StandardCurve& curve,
                    const std::vector<StandardPointText>& points, QString* error = nullptr);

// The proposed name: reagent lot + "_" + standard lot + ".std" ("_L.std" for a straight line).
QString CurveFileName(const QString& reagentLot, const QString& standardLot, CurveKind kind);

struct LoadedCurve {
  StandardCurve curve;
  bool hasMarker = false;  // line 16 "TTR" or line 17 "TTR_P": the analysis window's test
  QString thresholdText;   // line 16 of a quadratic file
  QString cminText, cmaxText;
  std::vector<StandardPointText> points;
  double tmin = 0, tmax = 0;  // mean onset of the points at Cmin and at Cmax (0 if none)
};

// At most 128 lines are read; missing lines read as "0"; lines 10-17 holding "#" are
// block-transposed and are read unscrambled (encrypted files). A coefficient or range line
// that is not a number, or a missing file, gives no curve and *error (kCurveFileError, or the
// reason the file could not be read).
std::optional<LoadedCurve> ReadCurveFile(const QString& path, QString* error = nullptr);
// The same from lines already read.
std::optional<LoadedCurve> ParseCurveLines(const QStringList& lines, QString* error = nullptr);

}  // namespace tubalyx
