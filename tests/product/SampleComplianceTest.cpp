#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "product/JudgeRun.h"
#include "product/ProductAnalysis.h"
#include "product/SampleCompliance.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

GridRow Sample(const QString& result) {
  GridRow row{};
  row[G::TubeNo] = "9";
  row[G::Name] = "样品A";
  row[G::Lot] = "L1";
  row[G::Dilution] = "10×";
  row[G::Result] = result;
  return row;
}

// Results as the analysis writes them (already referred to the undiluted sample) against the
// sample's limit. "<" is the curve's lowest concentration times the dilution: below it the
// sample keeps to any limit at or above that bound, but a bound above the limit means the
// sample was diluted too far to tell. ">" is the highest concentration times the dilution:
// a bound at or above the limit cannot comply, one below it needs a greater dilution.
TEST(SampleCompliance, ResultAgainstItsLimit) {
  const struct {
    const char* result;
    double limit;
    LimitUnit unit;
    Verdict verdict;
    const char* reason;  // a part of the reason
  } cases[] = {
      {"2.500 EU/mL ", 5, LimitUnit::PerMl, Verdict::Pass, "不超过限值"},
      {"2.500 EU/mL ", 2.5, LimitUnit::PerMl, Verdict::Pass, "不超过限值"},  // at the limit
      {"2.501 EU/mL ", 2.5, LimitUnit::PerMl, Verdict::Fail, "超过限值"},
      {"<0.313 EU/mL ", 0.5, LimitUnit::PerMl, Verdict::Pass, "下限不超过限值"},
      {"<0.313 EU/mL ", 0.313, LimitUnit::PerMl, Verdict::Pass, "下限不超过限值"},
      {"<0.313 EU/mL ", 0.25, LimitUnit::PerMl, Verdict::Undecided, "稀释倍数过大"},
      {">20.000 EU/mL ", 10, LimitUnit::PerMl, Verdict::Fail, "超过限值"},
      {">20.000 EU/mL ", 20, LimitUnit::PerMl, Verdict::Fail, "超过限值"},
      {">20.000 EU/mL ", 50, LimitUnit::PerMl, Verdict::Undecided, "需增大稀释倍数复检"},
      {"0.800 EU/mg", 1, LimitUnit::PerMg, Verdict::Pass, "不超过限值"},
      {"1.200 EU/U", 1, LimitUnit::PerUnit, Verdict::Fail, "超过限值"},
      {"0.800 EU/mg", 1, LimitUnit::PerMl, Verdict::Undecided, "结果单位 EU/mg 与限值单位 EU/mL 不同"},
      {"12.000 pg/mL", 1, LimitUnit::PerMl, Verdict::Undecided, "不同"},
      {"读数缺失，需复检", 1, LimitUnit::PerMl, Verdict::Undecided, "（读数缺失，需复检）"},
      {"", 1, LimitUnit::PerMl, Verdict::Undecided, "样品没有检测结果"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.result) + " vs " + std::to_string(c.limit));
    const CriterionVerdict v = JudgeCompliance(Sample(c.result), {"样品A", "L1", c.limit, c.unit});
    EXPECT_EQ(v.verdict, c.verdict);
    EXPECT_TRUE(v.reason.contains(QString::fromUtf8(c.reason))) << v.reason.toStdString();
    EXPECT_EQ(v.criterion, "内毒素限值 样品A L1 10×");
    EXPECT_EQ(v.measured, QString(c.result).trimmed());
  }
}

TEST(SampleCompliance, LimitsBelongToTheSampleAndEmptyOnesAreTakenAway) {
  SampleLimits limits;
  limits.set({" 样品A ", "L1", 0.25, LimitUnit::PerMl});
  limits.set({"样品A", "L1", 0.5, LimitUnit::PerMg});  // replaces
  ASSERT_TRUE(limits.find("样品A", " L1").has_value());
  EXPECT_EQ(*limits.find("样品A", "L1"), (SampleLimit{"样品A", "L1", 0.5, LimitUnit::PerMg}));
  EXPECT_FALSE(limits.find("样品A", "L2").has_value());
  limits.set({"样品A", "L1", 0, LimitUnit::PerMl});
  EXPECT_TRUE(limits.empty());
  EXPECT_EQ(LimitUnitOf("EU/unit"), LimitUnit::PerUnit);
  EXPECT_FALSE(LimitUnitOf("EU/g").has_value());
}

// The fixture run analysed from its raw-data file: 样品A 2.500 EU/mL at 10×; 样品C at 2 mg/mL
// reacts faster than the highest standard (2 EU/mL), so its result is >2 × 0.5 = >1.000 EU/mg.
// Only samples with a limit get a compliance verdict and a maximum valid dilution, worked out
// with their own limit. 样品D never gave enough readings to enter the analysis.
TEST(SampleCompliance, OnlySamplesWithALimitAreJudgedAndTheirDilutionUsesIt) {
  TempDataFolder folder;
  ScriptedPrompter prompter;
  ProductAnalysis analysis(folder.paths(), prompter);
  QStringList scrambled;
  for (const QByteArray& line : EncodeProductDataLines(fixture::RunLines())) scrambled << NarrowText::decode(line);
  analysis.open(ParseProductDataLines(scrambled));

  const std::vector<LimitedSample> samples = SamplesForLimits(analysis.grid());
  QStringList names;
  for (const LimitedSample& s : samples) names << s.name + "/" + s.lot;
  EXPECT_EQ(names, QStringList({"样品A/L1", "样品B/L2", "样品C/L3", "样品E/L5", "样品F/L6"}));

  RunCriteria criteria;
  const RunVerdicts without = JudgeRun(analysis, criteria);
  criteria.sampleLimits.set({"样品A", "L1", 5, LimitUnit::PerMl});
  criteria.sampleLimits.set({"样品C", "L3", 0.5, LimitUnit::PerMg});
  const RunVerdicts with = JudgeRun(analysis, criteria);
  ASSERT_EQ(with.items.size(), without.items.size() + 4);  // two dilution checks, two compliances

  QStringList added;
  for (std::size_t i = without.items.size(); i < with.items.size(); ++i) added << with.items[i].criterion;
  EXPECT_EQ(added, QStringList({"最大有效稀释倍数 样品A L1 10×", "最大有效稀释倍数 样品C L3 2mg/mL",
                                "内毒素限值 样品A L1 10×", "内毒素限值 样品C L3 2mg/mL"}));
  const CriterionVerdict& a = with.items[without.items.size() + 2];
  EXPECT_EQ(a.measured, "2.500 EU/mL");
  EXPECT_EQ(a.limit, "≤ 5 EU/mL");
  EXPECT_EQ(a.verdict, Verdict::Pass);
  const CriterionVerdict& c = with.items[without.items.size() + 3];
  EXPECT_EQ(c.measured, ">1.000 EU/mg");
  EXPECT_EQ(c.verdict, Verdict::Fail);
  const QString mvd = with.items[without.items.size()].limit;
  EXPECT_TRUE(mvd.startsWith("MVD = 5 × 1 /")) << mvd.toStdString();
}

}  // namespace
