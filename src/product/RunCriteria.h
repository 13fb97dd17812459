#pragma once
// The limits a product run is judged against, as one named criteria set. Three sets exist:
// the harmonised pharmacopoeial limits (the default), those of the older pharmacopoeial text
// (spike recovery 50-150 %), and the laboratory's own set, the only one an administrator may
// change. The set in force is named on line 9 of the site settings.
#include <QString>
#include <vector>

#include "product/SampleLimit.h"

namespace tubalyx {

inline const QString kHarmonisedSetId = QStringLiteral("harmonised");
inline const QString kOlderTextSetId = QStringLiteral("older");
inline const QString kLaboratorySetId = QStringLiteral("laboratory");

struct RunCriteria {
  QString id = kHarmonisedSetId;
  QString name = QStringLiteral("药典协调标准");
  double minAbsR = 0.980;        // |r| of the run's standard curve
  int minLevels = 3;             // standard concentrations in the curve
  int minReplicates = 2;         // tubes per standard concentration (routine runs)
  int validationReplicates = 3;  // recommended for validation runs
  double recoveryLow = 50;       // spike recovery, percent, both ends allowed
  double recoveryHigh = 200;
  double maxCvPercent = 10;  // laboratory's own limit on replicate onset CV
  // Endotoxin limit of the product in the unit of the sample's result (EU/mL, EU/mg ...) for
  // samples without a limit of their own; 0: not given, no maximum valid dilution is judged.
  double endotoxinLimit = 0;
  // The limits given per sample for this run: each such sample's maximum valid dilution is
  // worked out with its own limit, and its result is judged against it.
  SampleLimits sampleLimits;

  bool operator==(const RunCriteria&) const = default;
};

// The three sets with their default limits, in the order offered.
std::vector<RunCriteria> DefaultCriteriaSets();
// The set with `id` from `sets`; an unknown or empty id gives the harmonised set (the first).
RunCriteria ChosenCriteria(const std::vector<RunCriteria>& sets, const QString& id);

}  // namespace tubalyx
