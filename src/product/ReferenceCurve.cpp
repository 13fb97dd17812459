/*
 * Reads a standard curve file into a ReferenceCurve and builds the path of a run's reference file.
 * Only a quadratic curve gets a threshold percent parsed from the file plus the equation and range
 * texts. A straight line keeps the default threshold and empty texts.
 */
#include "product/ReferenceCurve.h"

#include <QDir>

#include "kinetics/NumberText.h"
#include "product/CurveFile.h"

namespace tubalyx {

std::optional<ReferenceCurve> ReadReferenceCurve(const QString& path, QString* error) {
  const std::optional<LoadedCurve> loaded = ReadCurveFile(path, error);
  if (!loaded) return std::nullopt;
  ReferenceCurve reference;
  reference.curve = loaded->curve;
  if (reference.givesConcentrations()) {
    // A threshold line that is not a percentage would make every onset meaningless.
    const double percent = ParseDecimal(loaded->thresholdText).value_or(0);
    // Only a value strictly between 0 and 100 is kept. "0", "100" or text that is not a number all
    // give kDefaultThresholdPercent, 95.
    reference.thresholdPercent = percent > 0 && percent < 100 ? percent : kDefaultThresholdPercent;
    reference.equationText = AcquisitionEquationText(loaded->curve);
    reference.rangeText = AcquisitionRangeText(loaded->curve.r, loaded->cminText, loaded->cmaxText, loaded->thresholdText);
  }
  return reference;
}

QString ReferenceCurvePath(const QString& standardFolder, const QString& reagentLot, const QString& standardLot) {
  // With reagent lot A and standard lot B the file is A_B.std inside the standard folder.
  return QDir(standardFolder).filePath(reagentLot + QLatin1Char('_') + standardLot + QStringLiteral(".std"));
}

}  // namespace tubalyx
