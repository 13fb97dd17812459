#pragma once
// A clinical run at its fullest: 128 wells one reading short of the 450 a run keeps,
// 64 lipopolysaccharide pairs on the tube table whose curves have fallen, so every tick
// re-evaluates all of them. The first readings are low (a turbid start) so no sample is ever
// stored and every measured tick sees the same work.
#include <QDate>
#include <cmath>

#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/SiteSettings.h"
#include "clinical/ClinicalRun.h"
#include "clinical/Evaluation.h"
#include "clinical/ReagentLots.h"
#include "clinical/TubeTable.h"
#include "kinetics/ClinicalConcentration.h"
#include "kinetics/Diagnostics.h"

namespace bench {

using namespace tubalyx;

inline std::vector<ClinicalCurveRow> Curves() {
  std::vector<ClinicalCurveRow> rows;
  for (const char* threshold : {"94", "90", "85", "4500"}) {
    ClinicalCurveRow row;
    row.item = kEndotoxinItem;
    row.lot = "LPS1705";
    row.threshold = threshold;
    row.a = QString(threshold) == "4500" ? "0" : "3";
    row.b = QString(threshold) == "4500" ? "1" : "-0.3";
    row.c = QString(threshold) == "4500" ? "0" : "0.01";
    rows.push_back(row);
  }
  return rows;
}

// The reading of well w in cycle q: flat, then falling from a well-dependent onset.
inline int Reading(int w, int q) {
  if (q <= 3) return 200;
  const int onset = 60 + 2 * w;
  return q < onset ? 3000 : std::max(1200, 3000 - 6 * (q - onset));
}

class LiveJudge final : public SampleJudge {
 public:
  explicit LiveJudge(const Evaluation& evaluation) : evaluation_(evaluation) {}
  SampleResult liveResult(const RunSample& s) override {
    return evaluation_.evaluate({s.record[9], s.record[10], s.record[13], s.record[16], s.firstRow, s.tubes, true});
  }
  SampleResult store(const RunSample& s) override { return liveResult(s); }

 private:
  const Evaluation& evaluation_;
};

struct FullRun {
  FullRun()
      : clock(QDateTime(QDate(2017, 5, 12), QTime(8, 30))),
        curves(Curves(), notes),
        concentration(curves, settings, notes),
        evaluation(concentration, "1702-0318"),
        judge(evaluation),
        table(prompter, {}),
        run(table, judge, clock, prompter, "王") {
    form.setWellCount(kWellCount);
    form.fields.item = kEndotoxinItem;
    form.fields.lot = "LPS1705";
    form.fields.testDate = "2017-05-12";
    for (int s = 0; s < kWellCount / 2; ++s) {
      form.fields.name = QString("病人%1").arg(s + 1);
      form.fields.startTube = 2 * s + 1;
      table.fillSingle(form);
    }
    run.start();
    for (int q = 1; q < kFullRunReadings; ++q) run.cycleCompleted(cycle(q));
  }

  CycleData cycle(int q) const {
    CycleData data;
    data.temperatureDigits = "370";
    for (int w = 1; w <= kWellCount; ++w) {
      data.present[w - 1] = true;
      data.readings[w - 1] = Reading(w, q);
    }
    return data;
  }

  ManualClock clock;
  DiagnosticList notes;
  SiteSettings settings;
  ClinicalCurveSet curves;
  ClinicalConcentration concentration;
  Evaluation evaluation;
  LiveJudge judge;
  ScriptedPrompter prompter;
  SetupForm form;
  TubeTable table;
  ClinicalRun run;
};

}  // namespace bench
