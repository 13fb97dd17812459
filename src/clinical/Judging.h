#pragma once
// The steps that judging a clinical sample shares between the end of a run and the
// recalculation of a stored result: the measures at each threshold and at the optical-density
// read time, the threshold a sample's kind and item call for, and the result texts with their
// range marks and the optical-density result of a curve that never reached its threshold.
#include <QString>
#include <array>
#include <map>

#include "kinetics/ClinicalConcentration.h"
#include "kinetics/OpticalDensity.h"
#include "kinetics/Readings.h"

namespace tubalyx {

struct SampleInput {
  QString dilution, item, sampleKind, lot;
  int tube = 0;  // the sample's first well (for the instrument factor of linked instruments)
  std::array<Readings, 3> tubes;
  // The readings are still coming (a live result): readings that end before the item's time
  // have not stopped yet.
  bool measuring = false;
};

// How far a sample's readings carry its result.
enum class ReadingsState {
  Complete,  // every reading measured
  WithGaps,  // lost slots, every one bridged where the result was read: the result stands
  Missing,   // an onset fell in a gap of lost readings, or the readings stopped before the
             // item's time without crossing: no result, the sample is measured again
};

// "读数有缺失" and "读数缺失，需复检"; empty for complete readings.
QString ReadingsStateText(ReadingsState state);

// How a sample's readings stand: Missing when the onset of a tube at any judged threshold fell
// in a gap of lost readings, or (the sample no longer measuring) a tube's readings stopped
// before the item's time without crossing them all; WithGaps when lost slots remain; else
// Complete. MeasureSample gives the same state with its measures.
ReadingsState SampleReadingsState(const SampleInput& sample);

struct SampleResult {
  QString meanTime;  // 平均时间
  QString measured;  // 实测值
  QString cv;        // 变异系数
  int threshold = 0; // the threshold percent it was judged at
  ReadingsState readings = ReadingsState::Complete;
};

struct ThresholdMeasures {
  int meanTime = 0;
  QString cv;
  QString concentration;  // with its unit, or "Error!"
  QString bare;           // the number alone
};

struct SampleMeasures {
  ReplicateODs od;
  ODConcResult odResult;
  std::map<int, ThresholdMeasures> at;  // by threshold percent: 94, 90, 85
  ReadingsState readings = ReadingsState::Complete;
};

// The thresholds a clinical sample is measured at.
inline constexpr int kJudgedThresholds[] = {94, 90, 85};

SampleMeasures MeasureSample(const ClinicalConcentration& concentration, const SampleInput& sample,
                             const QString& instrumentNumber);

// 85 for an abnormal curve; 94 for glucan in serum and lipopolysaccharide in "其它"; else 90.
int JudgingThreshold(bool abnormal, const QString& sampleKind, const QString& item);

// The result texts at threshold q, whose concentration `cq` is already read as a number, for
// a sample of dilution d. A sample whose readings are missing gets no time, no concentration
// and no coefficient: its 实测值 is "读数缺失，需复检" (no bound, so no qualitative mark either).
SampleResult JudgedResult(const SampleMeasures& measures, int q, double cq, double d, const QString& item);

bool IsLipoItem(const QString& item);
bool IsGlucanItem(const QString& item);

}  // namespace tubalyx
