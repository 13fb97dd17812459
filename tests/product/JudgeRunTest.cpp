/*
 * Tests JudgeRun, which turns an analysed run's findings and a set of criteria into one verdict
 * per criterion plus an overall verdict and reason. TestRun builds a fixed twelve-tube grid and an
 * exact power-law curve. Each table case changes one thing, judges, finds each expected criterion
 * by name prefix and checks its verdict and a fragment of its reason. Separate tests cover judging
 * with no endotoxin limit and judging empty findings. The last test judges a stored fixture run
 * through ProductAnalysis and checks that the analysis grid and correlation text are left
 * untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "AnalysisFixture.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "product/JudgeRun.h"
#include "product/ProductAnalysis.h"
#include "product/ProductRunLoad.h"

using namespace tubalyx;
namespace G = GridColumn;

namespace {

// A run as the analysis shows it: two negative controls that never reach the threshold,
// three standard concentrations in duplicate, one sample with its spiked twin.
struct TestRun {
  // Value-initialised, so any tube that row() never sets is an empty row and counts as absent,
  // which is why cases can add tubes 13 to 15.
  AnalysisGridRows grid{};
  RunFindings findings;
  RunCriteria criteria;

  // Tubes 1 and 2 are negative controls, tubes 3 to 8 are the standard levels 2, 0.25 and 0.03125
  // in pairs, tubes 9 and 10 are the sample, and tubes 11 and 12 are the sample spiked with 0.5.
  // Each group's mean and CV sit on its first row only.
  TestRun() {
    row(1, "阴性对照(-)", "", "", "", "", ">3600", ">3600.0", "0.00");
    row(2, "阴性对照(-)", "", "", "", "", ">3600");
    row(3, "内毒素标准", "EC1", "", "2", "", "600", "605.0", "1.17");
    row(4, "内毒素标准", "EC1", "", "2", "", "610");
    row(5, "内毒素标准", "EC1", "", "0.25", "", "1200", "1205.0", "0.59");
    row(6, "内毒素标准", "EC1", "", "0.25", "", "1210");
    row(7, "内毒素标准", "EC1", "", "0.03125", "", "2400", "2410.0", "0.59");
    row(8, "内毒素标准", "EC1", "", "0.03125", "", "2420");
    row(9, "样品A", "L1", "10×", "", "", "1190", "1200.0", "1.18");
    row(10, "样品A", "L1", "10×", "", "", "1210");
    row(11, "样品A", "L1", "10×", "0.5", "98.00", "900", "900.0", "0.00");
    row(12, "样品A", "L1", "10×", "0.5", "", "900");
    // The fixture's power law C = 0.25 (1200 / T)^3; r as the means would show it.
    StandardCurve curve;
    // With b = -1/3, lg T = a + b lg C. At C = 0.25 this gives T = 1200, and at C = 2 it gives lg
    // T = lg 1200 + lg(0.125)/3, so T = 600, matching the standard onsets.
    curve.a = std::log10(1200.0) + std::log10(0.25) / 3;
    curve.b = -1.0 / 3;
    // Only the displayed r is stored here; the first case expects the judge to report 0.9999,
    // computed from the tubes themselves.
    curve.r = -0.9990;
    // cmin is the lowest standard, 0.03125, which the MVD cases use as λ.
    curve.cmin = 0.03125;
    curve.cmax = 2;
    findings.curve = curve;
  }
  void row(int tube, QString name, QString lot, QString dilution, QString conc, QString recovery, QString onset,
           QString mean = {}, QString cv = {}) {
    // Tube numbers are 1-based and indexed at tube - 1. The last three of the twelve cells stay
    // empty.
    grid[size_t(tube - 1)] = {QString::number(tube), name, lot, dilution, conc, recovery, onset, mean, cv, {}, {}, {}};
  }
  // The whole row is replaced with an empty row, so the tube disappears from every criterion
  // rather than just losing a reading.
  void clear(int tube) { grid[size_t(tube - 1)] = {}; }
  GridRow& at(int tube) { return grid[size_t(tube - 1)]; }
  RunVerdicts judge() {
    // The pointer is set just before judging, not in the constructor. A pointer set there would
    // still point into the object that was copied from.
    findings.grid = &grid;
    return JudgeRun(findings, criteria);
  }
};

// The criterion is matched by prefix and the reason by substring, so an empty reason accepts any
// text.
struct Expect {
  QString criterion;  // the start of the criterion's name
  Verdict verdict;
  QString reason;  // a part of the reason
};

// change mutates a fresh TestRun. The expected verdicts are checked item by item, and overall is
// the run verdict.
struct Case {
  const char* name;
  std::function<void(TestRun&)> change;
  std::vector<Expect> expects;
  Verdict overall;
};

// Returns the first item whose criterion starts with start, so a bare "回收率" picks the first
// recovery item. Returns null when nothing matches.
const CriterionVerdict* Find(const RunVerdicts& v, const QString& start) {
  for (const CriterionVerdict& item : v.items)
    if (item.criterion.startsWith(start)) return &item;
  return nullptr;
}

// The recovery is read from tube 11, the first row of the spiked group, where the group's computed
// cells live.
void SetRecovery(TestRun& run, const char* percent) { run.at(11)[G::Recovery] = percent; }
// Adds a sample whose dilution is a concentration, 2 mg/mL. For it, the MVD cases compare limit ×
// concentration / λ with 1 instead of with a dilution factor.
void AddConcentrationSample(TestRun& run) {
  run.row(13, "样品C", "L3", "2mg/mL", "", "", "1000", "1000.0", "0.00");
  run.row(14, "样品C", "L3", "2mg/mL", "0.5", "90.00", "800", "800.0", "0.00");
}

TEST(JudgeRun, TableOfRuns) {
  const Case cases[] = {
      {"passing run", [](TestRun&) {},
       {{"标准曲线", Verdict::Pass, "各管对数浓度与对数达限时间的相关系数 |r| = 0.9999"},
        {"标准品平行管", Verdict::Pass, "验证试验建议每浓度 3 管"},
        {"阴性对照", Verdict::Pass, "均未达限"},
        {"回收率 样品A L1 10×", Verdict::Pass, "范围内"},
        {"平行管CV", Verdict::Pass, "限值内"}},
       Verdict::Pass},
      // What the display shows of the curve is not what is judged: every tube is.
      {"curve shown with |r| 0.979, tubes on the line", [](TestRun& r) { r.findings.curve->r = -0.979; },
       {{"标准曲线", Verdict::Pass, "|r| = 0.9999"}}, Verdict::Pass},
      {"parabola says what its |r| is",
       [](TestRun& r) {
         // The curve is marked quadratic, and the expected reason then names the parabola fit
         // instead of the straight line.
         r.findings.curve->kind = CurveKind::Quadratic;
         r.findings.curve->r = 0.9999;
       },
       {{"标准曲线", Verdict::Pass, "抛物线：各管对数浓度-对数达限时间点与拟合抛物线的相关系数"}}, Verdict::Pass},
      {"two standard concentrations only",
       [](TestRun& r) {
         // Removing the 0.03125 pair and resetting the curve leaves two concentrations, too few
         // for a curve.
         r.clear(7);
         r.clear(8);
         r.findings.curve.reset();
       },
       {{"标准曲线", Verdict::Fail, "只有 2 个"}}, Verdict::Fail},
      {"excluded standard tube leaves one replicate",
       [](TestRun& r) { r.at(6)[G::Name] = "内毒素标准--无效"; },
       {{"标准品平行管", Verdict::Fail, "浓度 0.25 只有 1 管"}}, Verdict::Fail},
      {"standard onset in lost readings: a missing replicate, named",
       [](TestRun& r) { r.at(6)[G::Onset] = "读数缺失"; },
       {{"标准品平行管", Verdict::Fail, "浓度 0.25 只有 1 管（6 号管读数缺失，未计入）"},
        {"标准曲线", Verdict::Pass, "6 号管读数缺失"}},
       Verdict::Fail},
      {"both tubes of a standard level in lost readings",
       [](TestRun& r) {
         // Both tubes of the lowest level lose their onsets. The curve keeps two concentrations,
         // and the replicate check counts 0 tubes and names both.
         r.at(7)[G::Onset] = "读数缺失";
         r.at(8)[G::Onset] = "读数缺失";
       },
       {{"标准曲线", Verdict::Fail, "只有 2 个"}, {"标准品平行管", Verdict::Fail, "只有 0 管（7、8 号管读数缺失"}},
       Verdict::Fail},
      {"negative control in lost readings leaves one tube",
       [](TestRun& r) { r.at(2)[G::Onset] = "读数缺失"; },
       {{"阴性对照", Verdict::Fail, "只有 1 管，至少需要 2 管（2 号管读数缺失，未计入）"}}, Verdict::Fail},
      {"every negative control in lost readings",
       [](TestRun& r) {
         r.at(1)[G::Onset] = "读数缺失";
         r.at(2)[G::Onset] = "读数缺失";
       },
       {{"阴性对照", Verdict::Undecided, "1、2 号管读数缺失"}}, Verdict::Undecided},
      {"spiked tubes in lost readings: no recovery, named",
       [](TestRun& r) {
         // Both spiked tubes are lost and the recovery cell is blanked. Recovery becomes
         // undecided, while the sample-replicate check fails outright, so the overall verdict is
         // Fail.
         r.at(11)[G::Onset] = "读数缺失";
         r.at(12)[G::Onset] = "读数缺失";
         SetRecovery(r, "");
       },
       {{"回收率", Verdict::Undecided, "11、12 号管读数缺失"},
        {"样品平行管", Verdict::Fail, "样品A L1 10× 加标 0.5 只有 0 管（11、12 号管读数缺失，未计入）"}},
       Verdict::Fail},
      {"triplicate standards",
       [](TestRun& r) {
         // A third tube per level in tubes 13 to 15 turns the duplicate-only message into the "at
         // least 3 tubes" pass.
         r.row(13, "内毒素标准", "EC1", "", "2", "", "605");
         r.row(14, "内毒素标准", "EC1", "", "0.25", "", "1205");
         r.row(15, "内毒素标准", "EC1", "", "0.03125", "", "2410");
       },
       {{"标准品平行管", Verdict::Pass, "每个浓度至少 3 管"}}, Verdict::Pass},
      {"curve from a curve file", [](TestRun& r) { r.findings.source = CurveSource::LinearFile; },
       {{"标准曲线", Verdict::Undecided, "标准曲线文件"}}, Verdict::Undecided},
      {"recovery 49 %", [](TestRun& r) { SetRecovery(r, "49.00"); },
       {{"回收率", Verdict::Fail, "低于 50 %"}}, Verdict::Fail},
      {"recovery 49.99 %", [](TestRun& r) { SetRecovery(r, "49.99"); }, {{"回收率", Verdict::Fail, ""}},
       Verdict::Fail},
      {"recovery 50 %", [](TestRun& r) { SetRecovery(r, "50.00"); }, {{"回收率", Verdict::Pass, ""}}, Verdict::Pass},
      {"recovery 200 %", [](TestRun& r) { SetRecovery(r, "200.00"); }, {{"回收率", Verdict::Pass, ""}},
       Verdict::Pass},
      {"recovery 201 %", [](TestRun& r) { SetRecovery(r, "201.00"); },
       {{"回收率", Verdict::Fail, "高于 200 %"}}, Verdict::Fail},
      {"older text: recovery 151 %",
       [](TestRun& r) {
         // Lowering recoveryHigh to 150 judges by the older bound, so 151 fails where the default
         // allows up to 200.
         r.criteria.recoveryHigh = 150;
         SetRecovery(r, "151.00");
       },
       {{"回收率", Verdict::Fail, "高于 150 %"}}, Verdict::Fail},
      {"spike recovery not computed", [](TestRun& r) { SetRecovery(r, ""); },
       {{"回收率", Verdict::Undecided, "无法计算"}}, Verdict::Undecided},
      {"missing spike",
       [](TestRun& r) {
         // With tubes 11 and 12 cleared, sample A has no spiked tubes at all, which fails instead
         // of staying undecided.
         r.clear(11);
         r.clear(12);
       },
       {{"回收率 样品A", Verdict::Fail, "没有加标管"}}, Verdict::Fail},
      {"reacting negative control",
       [](TestRun& r) { r.at(2)[G::Onset] = "1500"; },
       {{"阴性对照", Verdict::Fail, "2 号管达限，结果不低于 λ 0.03125"}}, Verdict::Fail},
      // 2500 s: C = 0.25 (1200/2500)^3 = 0.0276 < λ 0.03125.
      {"negative control reacting below λ",
       [](TestRun& r) { r.at(2)[G::Onset] = "2500"; }, {{"阴性对照", Verdict::Pass, ""}}, Verdict::Pass},
      {"negative control without readings",
       [](TestRun& r) { r.at(2)[G::Onset] = ""; }, {{"阴性对照", Verdict::Undecided, "没有可用的读数"}},
       Verdict::Undecided},
      {"no negative control",
       [](TestRun& r) {
         // With both negative controls removed there is no valid control, which fails. Lost
         // readings would only be undecided.
         r.clear(1);
         r.clear(2);
       },
       {{"阴性对照", Verdict::Fail, "没有有效的阴性对照"}}, Verdict::Fail},
      {"replicate CV above the laboratory limit",
       [](TestRun& r) {
         r.at(10)[G::Onset] = "1500";
         // The CV is read from tube 9, the group's first row. Here 16.50 is taken as over the
         // laboratory limit, and the reason names the worst group.
         r.at(9)[G::Cv] = "16.50";
       },
       {{"平行管CV", Verdict::Fail, "1 组超过限值，最大为 样品A L1 10×"}}, Verdict::Fail},
      {"MVD exceeded: λ the lowest standard, not the head's 0.05",
       [](TestRun& r) {
         // λ is the lowest standard, 0.03125, and not the head's 0.05, so the MVD is 8. That is
         // below the sample's 10× dilution.
         r.criteria.endotoxinLimit = 0.25;  // 0.25 / 0.03125 = 8 < 10
         r.findings.sensitivityText = "0.05EU/mL";
       },
       {{"最大有效稀释倍数 样品A", Verdict::Fail, "超过最大有效稀释倍数（λ 取自标准曲线最低浓度）"}}, Verdict::Fail},
      {"MVD reached exactly",
       [](TestRun& r) { r.criteria.endotoxinLimit = 0.3125; },  // 0.3125 / 0.03125 = 10
       {{"最大有效稀释倍数 样品A", Verdict::Pass, ""}}, Verdict::Pass},
      {"MVD with a file curve: λ its lowest concentration",
       [](TestRun& r) {
         // For a file curve λ is its cmin, 0.005, giving an MVD of 50, so this item passes. The
         // overall verdict is still Undecided because a file curve cannot be judged.
         r.findings.source = CurveSource::LinearFile;
         r.findings.curve->cmin = 0.005;
         r.criteria.endotoxinLimit = 0.25;  // 0.25 / 0.005 = 50 ≥ 10
       },
       {{"最大有效稀释倍数 样品A", Verdict::Pass, "曲线文件最低浓度"}}, Verdict::Undecided},
      {"MVD of a concentration sample exceeded",
       [](TestRun& r) {
         AddConcentrationSample(r);
         // For the concentration sample, MVD = 0.01 × 2 / 0.03125 = 0.64, below 1.
         r.criteria.endotoxinLimit = 0.01;  // 0.01 EU/mg × 2 mg/mL / 0.03125 = 0.64 < 1
       },
       {{"最大有效稀释倍数 样品C", Verdict::Fail, ""}}, Verdict::Fail},
      {"MVD of a concentration sample kept",
       [](TestRun& r) {
         AddConcentrationSample(r);
         // Sample C gets 0.03 × 2 / 0.03125 = 1.92, which passes. Sample A gets 0.03 / 0.03125 =
         // 0.96, below its 10×.
         r.criteria.endotoxinLimit = 0.03;  // 1.92 ≥ 1; the 10× sample (MVD 0.96) fails
       },
       {{"最大有效稀释倍数 样品C", Verdict::Pass, ""}, {"最大有效稀释倍数 样品A", Verdict::Fail, ""}}, Verdict::Fail},
  };
  // Each case starts from a fresh TestRun, so no change leaks into the next case.
  for (const Case& c : cases) {
    // Failures are tagged with the case name, since every case runs inside one test.
    SCOPED_TRACE(c.name);
    TestRun run;
    c.change(run);
    const RunVerdicts v = run.judge();
    for (const Expect& e : c.expects) {
      const CriterionVerdict* item = Find(v, e.criterion);
      ASSERT_NE(item, nullptr) << e.criterion.toStdString();
      // Verdicts are compared as text so that a failure prints readable values, with the actual
      // reason appended.
      EXPECT_EQ(VerdictText(item->verdict), VerdictText(e.verdict)) << item->reason.toStdString();
      EXPECT_TRUE(item->reason.contains(e.reason)) << item->reason.toStdString();
    }
    // The overall verdict is checked after the item checks and reports overallReason when it
    // differs.
    EXPECT_EQ(VerdictText(v.overall), VerdictText(c.overall)) << v.overallReason.toStdString();
  }
}

TEST(JudgeRun, NoMaximumValidDilutionWithoutALimitAndNothingJudgedWithoutARun) {
  TestRun run;
  // Default criteria carry no endotoxin limit, so no MVD item may appear.
  for (const CriterionVerdict& item : run.judge().items) EXPECT_FALSE(item.criterion.startsWith("最大有效稀释倍数"));
  // Default findings have no grid. Nothing is judged, and the overall verdict stays Undecided
  // rather than Pass.
  const RunVerdicts none = JudgeRun(RunFindings{}, RunCriteria{});
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.overall, Verdict::Undecided);
}

}  // namespace

namespace {

// The analysis of a stored run, judged: its numbers stay exactly as computed.
TEST(JudgeRun, AnalysedRunIsJudgedWithoutChangingItsNumbers) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  folder.paths().createFolders();
  ScriptedPrompter prompter;
  ProductAnalysis analysis(folder.paths(), prompter);
  // The fixture run is written to the database and its data file, then loaded back as a real run
  // would be.
  const TestHeadRow row = fixture::WriteRun(database.db(), folder.paths());
  const auto loaded = LoadProductRun(database.db(), folder.paths(), row, prompter);
  ASSERT_TRUE(loaded);
  analysis.open(loaded->records);
  // Grid and correlation text are snapshot before judging, to prove that JudgeRun only reads the
  // analysis.
  const AnalysisGridRows before = analysis.grid();
  const QString correlation = analysis.correlationText();

  RunCriteria criteria;
  // With λ = 0.03125, MVD = 1.25 / 0.03125 = 40.
  criteria.endotoxinLimit = 1.25;  // λ the lowest standard 0.03125 (not the head's 0.125): MVD 40
  const RunVerdicts v = JudgeRun(analysis, criteria);
  EXPECT_EQ(analysis.grid(), before);
  EXPECT_EQ(analysis.correlationText(), correlation);

  QStringList seen;
  // Items are collected as "criterion verdict" strings, which checks their order as well as their
  // verdicts.
  for (const CriterionVerdict& item : v.items) seen << item.criterion + " " + VerdictText(item.verdict);
  EXPECT_EQ(seen, QStringList({"标准曲线 符合", "标准品平行管 符合", "阴性对照 符合", "样品平行管 不符合",
                               "回收率 样品A L1 10× 符合",
                               "回收率 样品B L2 4× 不符合", "回收率 样品C L3 2mg/mL 不符合", "回收率 样品E L5 1× 不符合",
                               "回收率 样品F L6 abc 不符合", "平行管CV 符合", "最大有效稀释倍数 样品A L1 10× 符合",
                               "最大有效稀释倍数 样品B L2 4× 符合", "最大有效稀释倍数 样品C L3 2mg/mL 符合",
                               "最大有效稀释倍数 样品E L5 1× 符合", "最大有效稀释倍数 样品F L6 abc 无法判断"}));
  EXPECT_EQ(v.overall, Verdict::Fail);
  // The five failures are the sample-replicate item and the recoveries of samples B, C, E and F.
  EXPECT_EQ(v.overallReason, "5 项不符合");
}

}  // namespace
