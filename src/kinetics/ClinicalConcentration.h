#pragma once
// Clinical concentrations: a sample's mean onset time or mean optical density turned into a
// result text through the lot's stored curve, with the lot and instrument factors and the
// sample's dilution; and the abnormal-curve check that sends a sample to a lower threshold.
#include <QString>

#include "base/SiteSettings.h"
#include "kinetics/ClinicalCurveSet.h"
#include "kinetics/Diagnostics.h"
#include "kinetics/Readings.h"

namespace tubalyx {

inline const QString kNoCurveResult = QStringLiteral("Error!");

struct ODConcResult {
  QString text;
  bool curveFound = false;  // a row matched the key (the evaluation branches on it)
};

class ClinicalConcentration {
 public:
  // What cannot be computed (no real root, an overflowing result, ...) is noted on `diagnostics`.
  ClinicalConcentration(const ClinicalCurveSet& curves, const SiteSettings& settings, Diagnostics& diagnostics)
      : curves_(curves), settings_(settings), diagnostics_(diagnostics) {}

  // "0.1234 EU/mL" / "56.7 pg/mL", or "Error!" without a usable curve.
  QString KineticConc(int thresholdPercent, const QString& dilution, const QString& item,
                      double meanTime, const QString& lot, const QString& instrument,
                      int tube) const;
  // OD result (bounded below: "<0.0025 EU/mL", "<5 pg/mL" times the dilution) or "Error!".
  ODConcResult ODConc(const QString& dilution, const QString& item, const QString& lot,
                      double readTime, double meanOD, const QString& instrument, int tube) const;
  // The bare concentration from the curve, 4 decimals, no factor, dilution or unit; "Error!"
  // without a curve or without a positive time.
  QString ExpVlaue_mini(int thresholdPercent, double meanTime, const QString& item,
                        const QString& lot) const;
  // The glucan factor of an instrument (and, for a linked pair, of the tube's instrument).
  double InstrumentFactor(const QString& instrument, int tube) const;
  bool AbnormalCurve(const Readings& s1, const Readings& s2, const Readings& s3,
                     const QString& item, const QString& lot) const;

 private:
  double endotoxinFactor() const;
  double glucanDefaultFactor() const;

  const ClinicalCurveSet& curves_;
  const SiteSettings& settings_;
  Diagnostics& diagnostics_;
};

}  // namespace tubalyx
