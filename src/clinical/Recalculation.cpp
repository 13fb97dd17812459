/*
 * Recomputes one stored clinical result. It refuses rows marked for retest, finds the row's
 * raw-data record in the run table, builds a sample from the row's columns and the record's two
 * reading strings, and measures it. It then chooses the judging threshold from the abnormal-curve
 * test. Each early exit returns a status and a message without a result.
 */
#include "clinical/Recalculation.h"

#include "db/MissingReadings.h"
#include "kinetics/Dilution.h"
#include "kinetics/NumberText.h"
#include "kinetics/Scramblers.h"

namespace tubalyx {

namespace {

Recalculation Stopped(const QString& message) { return {Recalculation::Status::Stopped, {}, message}; }

}  // namespace

Recalculation RecalculateRow(const CliniExamListRow& row, const RunTable& table,
                             const ClinicalConcentration& concentration) {
  // The readings around its onset were never measured: new curves cannot make a result of them.
  if (NeedsRetest(row.value(kReadingsMissingColumn))) return Stopped(kRetestNotRecalculated);
  // findRecord returns 0 when no record matches the row's key.
  const int record = table.findRecord(RunTable::rowKey(row));
  if (record == 0) return {Recalculation::Status::NoRecord, {}, kNoMatchingRecord};

  SampleInput sample;
  sample.dilution = row.value("稀释倍数");
  sample.item = row.value("检测项目");
  sample.sampleKind = row.value("样品品种");
  sample.lot = LotForComparison(row.value("试剂批号"));
  // An empty or non-numeric tube number counts as tube 1.
  sample.tube = ParseInteger(row.value("试管编号").trimmed()).value_or(1);
  // Only two reading strings are stored in a record, so the third tube is always empty.
  sample.tubes = {Readings::parse(table.field(record, RecordField::Readings1)),
                  Readings::parse(table.field(record, RecordField::Readings2)), Readings()};
  // Every value and bound is multiplied by the dilution: a refused one leaves the row as it is.
  const std::optional<int> dilution = ParseDilution(sample.dilution);
  if (!dilution) return Stopped(DilutionMessage(sample.dilution));

  const SampleMeasures m = MeasureSample(concentration, sample, row.value("仪器序列号"));
  // The concentration at 94 must be a number even when another threshold is judged.
  const QString c94 = m.at.at(94).bare;
  if (!ParseDecimal(c94)) return Stopped(NotANumberMessage(c94));
  const auto& [s1, s2, s3] = sample.tubes;
  const bool abnormal = concentration.AbnormalCurve(s1, s2, s3, sample.item, sample.lot);
  // The threshold q depends on the abnormal-curve test, the sample kind and the item, and its
  // concentration must also parse.
  const int q = JudgingThreshold(abnormal, sample.sampleKind, sample.item);
  const std::optional<double> cq = ParseDecimal(m.at.at(q).bare);
  if (!cq) return Stopped(NotANumberMessage(m.at.at(q).bare));
  return {Recalculation::Status::Done, JudgedResult(m, q, *cq, *dilution, sample.item), {}};
}

}  // namespace tubalyx
