#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "AnalysisFixture.h"
#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "base/Prompter.h"
#include "db/ResultsDatabase.h"
#include "product/CriteriaChoice.h"
#include "product/CriteriaFile.h"
#include "product/JudgeRun.h"
#include "product/ProductAnalysis.h"
#include "product/ProductRunLoad.h"

using namespace tubalyx;
using fixture::FallingAt;
using fixture::Flat99;

namespace {

// A run as the acquisition writes it: tubes, head and the item the analysis is set to.
struct RunSetup {
  std::vector<fixture::Tube> tubes = fixture::Tubes();
  ProductHead head = fixture::Head();
  ProductItem item = ProductItem::Endotoxin;
  QByteArray criteriaFile;  // the criteria file as found in the data folder; empty: none
  double endotoxinLimit = 0;

  fixture::Tube& tube(int number) { return tubes[size_t(number - 1)]; }
};

struct Expect {
  QString criterion;  // the start of the criterion's name
  Verdict verdict;
  QString text;  // a part of its measured value, limit or reason
};

struct Case {
  const char* name;
  std::function<void(RunSetup&)> change;
  std::vector<Expect> expects;
  Verdict overall;
};

// The glucan series of the parabola worked example, in duplicate (threshold 90 %: every
// onset is the fixture's crossing + 10 s).
std::vector<fixture::Tube> GlucanTubes() {
  const QString std = "葡聚糖标准";
  std::vector<fixture::Tube> tubes = {{{"阴性对照(-)", "", "", ""}, Flat99()}, {{"阴性对照(-)", "", "", ""}, Flat99()}};
  for (auto [c, t1, t2] : {std::tuple{"0.005", 3190, 3210}, {"0.05", 1690, 1710}, {"0.5", 940, 960}, {"5", 590, 610}}) {
    tubes.push_back({{std, "G1", "", c}, FallingAt(t1)});
    tubes.push_back({{std, "G1", "", c}, FallingAt(t2)});
  }
  tubes.push_back({{"样品A", "L1", "10×", ""}, FallingAt(1200)});
  tubes.push_back({{"样品A", "L1", "10×", ""}, FallingAt(1200)});
  return tubes;
}

// Standards whose replicates scatter by ±27 % around means that lie almost on a line:
// lg C = 0.30103, -0.60206, -1.50515 against onsets 440/760, 870/1510, 1770/3090 s.
// Every tube: r = -0.9002; the level means 600, 1190, 2430 s: r = -0.9999.
void ScatteredStandards(RunSetup& run) {
  const int onsets[] = {440, 760, 870, 1510, 1770, 3090};
  for (int i = 0; i < 6; ++i) run.tube(3 + i).readings = FallingAt(onsets[i]);
}

RunVerdicts Judge(const RunSetup& setup) {
  TempDataFolder folder;
  ResultsDatabase database(folder.paths());
  database.start();
  folder.paths().createFolders();
  ScriptedPrompter prompter;
  if (!setup.criteriaFile.isEmpty()) {
    QFile file(CriteriaFilePath(folder.paths()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(setup.criteriaFile);
  }
  const TestHeadRow row = fixture::WriteRun(database.db(), folder.paths(), setup.tubes, setup.head);
  const auto loaded = LoadProductRun(database.db(), folder.paths(), row, prompter);
  EXPECT_TRUE(loaded);
  if (!loaded) return {};
  ProductAnalysis analysis(folder.paths(), prompter);
  analysis.setItem(setup.item);
  analysis.open(loaded->records);
  RunCriteria criteria = CriteriaForItem(LoadCriteriaChoice(folder.paths(), kHarmonisedSetId).chosen(), setup.item);
  criteria.endotoxinLimit = setup.endotoxinLimit;
  return JudgeRun(analysis, criteria);
}

const CriterionVerdict* Find(const RunVerdicts& v, const QString& start) {
  for (const CriterionVerdict& item : v.items)
    if (item.criterion.startsWith(start)) return &item;
  return nullptr;
}

// Each run is written as a raw-data file, loaded and analysed as the window does it; the
// verdicts expected are worked out by hand from the fixture's exact power law
// C = 0.25 (1200 / T)^3 (standards 2, 0.25, 0.03125 EU/mL at 600, 1200, 2400 s).
TEST(RunVerdicts, TableOfFixtureRuns) {
  const Case cases[] = {
      // Samples B, C, E and F have one tube each (D left no plan cells in the file).
      {"fixture run", [](RunSetup&) {},
       {{"标准曲线", Verdict::Pass, "直线：各管对数浓度与对数达限时间的相关系数 |r| = 1.0000"},
        {"阴性对照", Verdict::Pass, "均未达限"},
        {"样品平行管", Verdict::Fail, "样品B L2 4× 只有 1 管；样品C L3 2mg/mL 只有 1 管；样品E L5 1× 只有 1 管；样品F L6 abc 只有 1 管"},
        {"平行管CV", Verdict::Pass, "4 组不足 2 管，未计 CV"},
        {"回收率 样品A", Verdict::Pass, ""}},
       Verdict::Fail},
      // The lowest standards never react: the curve stands on 2 and 0.25 only.
      {"censored lowest standard",
       [](RunSetup& r) { r.tube(7).readings = r.tube(8).readings = Flat99(); },
       {{"标准曲线", Verdict::Fail, "浓度 0.03125 的 7、8 号管未达限"},
        {"标准曲线", Verdict::Fail, "有效标准品浓度只有 2 个"}},
       Verdict::Fail},
      // λ = 0.03125, not the head's 0.005: MVD = 0.25 / 0.03125 = 8 < 10 (the head would give 50).
      {"λ from the curve, the head beside it",
       [](RunSetup& r) {
         r.head[3] = "0.005";
         r.endotoxinLimit = 0.25;
       },
       {{"最大有效稀释倍数 样品A L1 10×", Verdict::Fail, "λ = 标准曲线最低浓度 0.03125；检测灵敏度 0.005"},
        {"最大有效稀释倍数 样品A L1 10×", Verdict::Fail, "MVD = 0.25 × 1 / 0.03125 = 8"},
        {"最大有效稀释倍数 样品B L2 4×", Verdict::Pass, ""}},
       Verdict::Fail},
      {"replicate |r| 0.90 behind means 0.9999", ScatteredStandards,
       {{"标准曲线", Verdict::Fail, "r = -0.9002（各管），均值 r = -0.9999"},
        {"标准曲线", Verdict::Fail, "|r| = 0.9002 低于 0.980"}},
       Verdict::Fail},
      // Limit 10: MVD 10 / 0.03125 = 320 for every readable dilution.
      {"empty and unreadable dilutions",
       [](RunSetup& r) {
         r.tubes.push_back({{"样品G", "L7", "", ""}, FallingAt(1200)});
         r.tubes.push_back({{"样品G", "L7", "", ""}, FallingAt(1200)});
         r.endotoxinLimit = 10;
       },
       {{"最大有效稀释倍数 样品A", Verdict::Pass, ""},
        {"最大有效稀释倍数 样品F L6 abc", Verdict::Undecided, "“abc” 无法识别"},
        {"最大有效稀释倍数 样品G L7", Verdict::Undecided, "稀释/浓度为空"}},
       Verdict::Fail},
      {"single-tube negative control", [](RunSetup& r) { r.tubes.erase(r.tubes.begin() + 1); },
       {{"阴性对照", Verdict::Fail, "阴性对照只有 1 管，至少需要 2 管"}}, Verdict::Fail},
      // 1500 s: C = 0.25 (1200/1500)^3 = 0.128 ≥ λ 0.03125.
      {"negative control reacting above λ", [](RunSetup& r) { r.tube(2).readings = FallingAt(1500); },
       {{"阴性对照", Verdict::Fail, "2 号管达限，结果不低于 λ 0.03125（λ 在曲线上的达限时间 2400.0 s）"}},
       Verdict::Fail},
      // 3000 s: C = 0.25 (1200/3000)^3 = 0.016 < λ: a late onset within the run is still clean.
      {"negative control reacting below λ", [](RunSetup& r) { r.tube(2).readings = FallingAt(3000); },
       {{"阴性对照", Verdict::Pass, "2 号管达限，但结果低于 λ 0.03125"}}, Verdict::Fail},
      // Parabola through four levels in duplicate: the set for glucan judges it, and says what.
      {"glucan run",
       [](RunSetup& r) {
         r.item = ProductItem::Glucan;
         r.tubes = GlucanTubes();
       },
       {{"标准曲线", Verdict::Pass, "抛物线：各管对数浓度-对数达限时间点与拟合抛物线的相关系数"},
        {"标准品平行管", Verdict::Pass, ""},
        {"阴性对照", Verdict::Pass, ""},
        {"样品平行管", Verdict::Pass, ""}},
       Verdict::Fail},  // 样品A has no spiked twin
      // A file that lowers the harmonised |r| and widens its recovery changes nothing.
      {"weakened criteria file",
       [](RunSetup& r) {
         ScatteredStandards(r);
         r.criteriaFile = "[harmonised]\nmin_abs_r=0.5\nrecovery_high_percent=1000\n";
       },
       {{"标准曲线", Verdict::Fail, "低于 0.980"}}, Verdict::Fail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup setup;
    c.change(setup);
    const RunVerdicts v = Judge(setup);
    for (const Expect& e : c.expects) {
      const CriterionVerdict* item = Find(v, e.criterion);
      ASSERT_NE(item, nullptr) << e.criterion.toStdString();
      const QString all = item->measured + " | " + item->limit + " | " + item->reason;
      EXPECT_EQ(VerdictText(item->verdict), VerdictText(e.verdict)) << all.toStdString();
      EXPECT_TRUE(all.contains(e.text)) << all.toStdString();
    }
    EXPECT_EQ(VerdictText(v.overall), VerdictText(c.overall)) << v.overallReason.toStdString();
  }
}

TEST(RunVerdicts, EachItemIsJudgedByASetNamedForIt) {
  const RunCriteria harmonised = DefaultCriteriaSets()[0];
  EXPECT_EQ(CriteriaForItem(harmonised, ProductItem::Endotoxin).name, "药典协调标准");
  EXPECT_EQ(CriteriaForItem(harmonised, ProductItem::Glucan).name, "葡聚糖试验标准（抛物线）");
  EXPECT_EQ(CriteriaForItem(DefaultCriteriaSets()[1], ProductItem::Lipopolysaccharide).name, "脂多糖试验标准（抛物线）");
  const RunCriteria laboratory = DefaultCriteriaSets()[2];
  EXPECT_EQ(CriteriaForItem(laboratory, ProductItem::Glucan), laboratory);  // the laboratory's set judges any item
}

}  // namespace
