#pragma once
// Judging one clinical sample from its tubes' readings: which threshold it is judged at
// (suspicion, abnormal curve), when the optical-density result replaces the kinetic one, and
// how results beyond the item's range are reported. Gives the three result texts that are
// shown and stored.
#include <QString>

#include "clinical/Judging.h"

namespace tubalyx {

class Evaluation {
 public:
  Evaluation(const ClinicalConcentration& concentration, QString instrumentNumber)
      : concentration_(concentration), instrumentNumber_(std::move(instrumentNumber)) {}

  SampleResult evaluate(const SampleInput& sample) const;

 private:
  const ClinicalConcentration& concentration_;
  QString instrumentNumber_;
};

}  // namespace tubalyx
