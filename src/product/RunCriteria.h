#pragma once
// The limits a product run is judged against, as one named criteria set. The program holds
// the sets it judges by as fixed values, which no file can change: the harmonised
// pharmacopoeial set for endotoxin runs (the default), a stricter variant of it with spike
// recovery 50-150 %, and one set each for lipopolysaccharide and glucan runs, whose parabola
// is judged by its own correlation. The laboratory's own set is the only one an administrator
// may change; it is kept in the criteria file. The set in force is named on line 9 of the
// site settings.
#include <QString>
#include <optional>
#include <vector>

#include "product/ProductItem.h"
#include "product/SampleLimit.h"

namespace tubalyx {

inline const QString kHarmonisedSetId = QStringLiteral("harmonised");
// The id stays what site settings of earlier versions name; the set is what its name says.
inline const QString kOlderTextSetId = QStringLiteral("older");
inline const QString kLipopolysaccharideSetId = QStringLiteral("lipopolysaccharide");
inline const QString kGlucanSetId = QStringLiteral("glucan");
inline const QString kLaboratorySetId = QStringLiteral("laboratory");

struct RunCriteria {
  QString id = kHarmonisedSetId;
  QString name = QStringLiteral("药典协调标准");
  double minAbsR = 0.980;        // |r| of the run's standard curve over every standard tube
  int minLevels = 3;             // standard concentrations in the curve
  int minReplicates = 2;         // tubes per standard, negative control, sample and spiked sample group
  int validationReplicates = 3;  // recommended for validation runs
  double recoveryLow = 50;       // spike recovery, percent, both ends allowed
  double recoveryHigh = 200;
  double maxCvPercent = 10;  // laboratory's own limit on replicate onset CV
  // Endotoxin limit of the product in the unit of the sample's result (EU/mL, EU/mg ...) for
  // samples without a limit of their own; 0: not given, no maximum valid dilution is judged.
  double endotoxinLimit = 0;
  // The item the set is for; no value: any item (the laboratory's set).
  std::optional<ProductItem> item = ProductItem::Endotoxin;
  // The limits given per sample for this run: each such sample's maximum valid dilution is
  // worked out with its own limit, and its result is judged against it.
  SampleLimits sampleLimits;

  bool operator==(const RunCriteria&) const = default;
};

// The sets a site may choose for its endotoxin runs, in the order offered: the harmonised set,
// its stricter variant and the laboratory's set with its default limits.
std::vector<RunCriteria> DefaultCriteriaSets();
// The sets fixed in the program: the harmonised set, its stricter variant and the
// lipopolysaccharide and glucan sets.
std::vector<RunCriteria> FixedCriteriaSets();
// The laboratory's set as it starts, before an administrator changes it.
RunCriteria DefaultLaboratoryCriteria();
// The set with `id` from `sets`; an unknown or empty id gives the harmonised set (the first).
RunCriteria ChosenCriteria(const std::vector<RunCriteria>& sets, const QString& id);
// The set a run of `item` is judged by when `chosen` is the site's choice: the laboratory's
// set judges every item; otherwise a lipopolysaccharide or glucan run is judged by the fixed
// set for its item and an endotoxin run by the chosen set.
RunCriteria CriteriaForItem(const RunCriteria& chosen, ProductItem item);

}  // namespace tubalyx
