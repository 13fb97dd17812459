#pragma once
// The endotoxin limit the laboratory gives for a sample of a run (the product's limit, with its
// unit), kept with the run's stored results. A sample is its name and lot: every dilution of it
// in the run is judged against the same limit.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tubalyx {

enum class LimitUnit { PerMl, PerMg, PerUnit };

// "EU/mL", "EU/mg", "EU/unit", in the order offered.
const QStringList& LimitUnitTexts();
QString LimitUnitText(LimitUnit unit);
std::optional<LimitUnit> LimitUnitOf(const QString& text);

struct SampleLimit {
  QString name, lot;  // trimmed
  double value = 0;   // > 0
  LimitUnit unit = LimitUnit::PerMl;

  bool operator==(const SampleLimit&) const = default;
};

class SampleLimits {
 public:
  // The limit of the sample; none when it has no limit.
  std::optional<SampleLimit> find(const QString& name, const QString& lot) const;
  // Gives, replaces or (a value of 0 or less) removes a sample's limit.
  void set(const SampleLimit& limit);
  bool empty() const { return limits_.empty(); }
  const std::vector<SampleLimit>& all() const { return limits_; }

  bool operator==(const SampleLimits&) const = default;

 private:
  std::vector<SampleLimit> limits_;
};

// The value as stored and shown: general notation, no locale.
QString LimitValueText(double value);
// A limit as typed for a sample: a positive number gives it, an empty text takes it away (0);
// anything else (not a number, zero, negative) is no limit at all: no value.
std::optional<double> TypedLimitValue(const QString& typed);

}  // namespace tubalyx
