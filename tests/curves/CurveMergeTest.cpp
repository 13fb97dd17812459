#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "AuditTrailRows.h"
#include "QtPrinters.h"
#include "PontiusData.h"
#include "TempDataFolder.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "curves/CurveMerge.h"
#include "db/AuditActions.h"
#include "product/CurveAuditText.h"
#include "kinetics/NumberText.h"

using namespace tubalyx;

namespace {

// A quadratic curve file with the given standard pairs.
QStringList CurveLines(const QString& lot, const std::vector<std::pair<QString, QString>>& points) {
  QStringList lines = {"2017-05-03_09:41:07", "王", lot, "0.125", "EC1", "W1", "22", "37.0", "405nm",
                       "3", "-0.2", "0.02", "0.9999", "0.005", "5", "95", "TTR_P", QString::number(points.size())};
  for (const auto& [c, t] : points) lines << c << t;
  return lines;
}

class CurveMergeTest : public ::testing::Test {
 protected:
  CurveMergeTest() : merge(prompter, data.audit()) {}
  QString write(const QString& name, const QStringList& lines) {
    const QString path = folder.file(name);
    NarrowText::writeLines(path, lines);
    return path;
  }
  AuditedDataFolder data;
  TempDataFolder& folder = data.folder;
  ScriptedPrompter prompter;
  CurveMerge merge;
};

TEST_F(CurveMergeTest, TwoCurvesAtTheSameLevelsAverageTheirLevelMeans) {
  // Curve 1 has two tubes per level, curve 2 one; every level lies on lg T = 3 - 0.2 x + 0.02 x^2.
  auto t = [](double c, double shift) {
    const double x = std::log10(c);
    return FormatGeneral(std::pow(10.0, 3 - 0.2 * x + 0.02 * x * x) + shift);
  };
  std::vector<std::pair<QString, QString>> first, second;
  for (const char* c : {"0.005", "0.05", "0.5", "5"}) {
    const double v = QString(c).toDouble();
    first.push_back({c, t(v, -10)});
    first.push_back({c, t(v, +10)});
    second.push_back({c, t(v, 0)});
  }
  ASSERT_TRUE(merge.addCurveFile(write("a.std", CurveLines("L1", first))));
  EXPECT_FALSE(merge.canChoose());
  ASSERT_TRUE(merge.addCurveFile(write("b.std", CurveLines("L2", second))));
  EXPECT_TRUE(merge.canChoose());
  ASSERT_EQ(merge.rows()[0].levels.size(), 4);
  EXPECT_EQ(merge.rows()[0].levels[1].onsets.size(), 2);
  EXPECT_EQ(merge.rows()[0].equation, "LgTg=3.0000-0.2000LgC+0.0200(LgC)^2");

  merge.choose();
  EXPECT_FALSE(merge.canLoad());
  merge.merge({0, 1});
  ASSERT_TRUE(merge.result());
  EXPECT_NEAR(merge.result()->a, 3, 1e-9);
  EXPECT_NEAR(merge.result()->b, -0.2, 1e-9);
  EXPECT_NEAR(merge.result()->c, 0.02, 1e-9);
  EXPECT_EQ(merge.result()->cmin, 0.005);
  EXPECT_EQ(merge.result()->cmax, 5);
  EXPECT_EQ(merge.equationText(), "LgTg=3.0000-0.2000LgC+0.0200(LgC)^2");
  EXPECT_TRUE(merge.canSave());

  prompter.answerFiles({folder.file("abc.std")});
  ASSERT_TRUE(merge.save(folder.root()));
  const QStringList saved = NarrowText::readLines(folder.file("abc.std.std"));
  ASSERT_EQ(saved.size(), 17);
  EXPECT_EQ(saved.mid(0, 9), QStringList({"2017-05-03_09:41:07", "王", "L1", "0.125", "EC1", "W1", "*", "*", "*"}));
  EXPECT_EQ(saved.mid(13), QStringList({"0.005", "5", "95", "TTR_P"}));
  EXPECT_TRUE(merge.canLoad());
  EXPECT_FALSE(merge.canSave());

  // The merged file is refused by the merge itself.
  EXPECT_FALSE(merge.addCurveFile(folder.file("abc.std.std")));
  EXPECT_TRUE(prompter.wasTold(kMergedRefusedMessage));
}

// A saved merge names its source files in the audit trail. A file of the chosen name is another
// curve: it is replaced only after Yes and a reason, and never without its audit row.
TEST_F(CurveMergeTest, SavingRecordsTheMergeAndReplacesAFileOnlyWithAReason) {
  const std::vector<std::pair<QString, QString>> points = {{"0.005", "3200"}, {"0.05", "1700"}, {"0.5", "950"}, {"5", "600"}};
  ASSERT_TRUE(merge.addCurveFile(write("a.std", CurveLines("L1", points))));
  ASSERT_TRUE(merge.addCurveFile(write("b.std", CurveLines("L2", points))));
  const QString target = folder.file("m.std");
  const QStringList older = CurveLines("OLD", points);
  NarrowText::writeLines(target, older);
  const QString newPart = "合成自 a.std, b.std：a=";
  struct Attempt {
    const char* what;
    std::function<void()> answer;
    bool replaced;
    std::vector<ExpectedAuditRow> added;
  };
  const Attempt attempts[] = {
      {"not replaced", [&] { prompter.answerQuestions({false}); }, false, {}},
      {"reason cancelled", [&] { prompter.answerQuestions({true}); prompter.answerReasons({QString()}); }, false, {}},
      {"trail not writable",
       [&] {
         prompter.answerQuestions({true});
         prompter.answerReasons({"复检"});
         data.db().exec(
             "CREATE TEMP TRIGGER FailAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'disk full'); END");
       },
       false, {}},
      {"replaced with a reason",
       [&] {
         data.db().exec("DROP TRIGGER FailAudit");
         prompter.answerQuestions({true});
         prompter.answerReasons({"复检"});
       },
       true, {{audit::kMergeCurves, kCurveFileAuditTable, "m.std", "", "试剂批号 OLD", newPart, "复检"}}},
  };
  std::vector<ExpectedAuditRow> trail;
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.what);
    merge.choose();
    merge.merge({0, 1});
    attempt.answer();
    prompter.answerFiles({folder.file("m")});
    EXPECT_EQ(merge.save(folder.root()), attempt.replaced);
    EXPECT_EQ(NarrowText::readLines(target).value(2), attempt.replaced ? "L1" : "OLD");
    trail.insert(trail.end(), attempt.added.begin(), attempt.added.end());
    ExpectTrail(data.db(), trail);
  }
  // A new name is written at once, its row carrying no reason.
  merge.choose();
  merge.merge({1, 0});
  prompter.answerFiles({folder.file("n")});
  EXPECT_TRUE(merge.save(folder.root()));
  trail.push_back({audit::kMergeCurves, kCurveFileAuditTable, "n.std", "", "", "合成自 b.std, a.std", ""});
  ExpectTrail(data.db(), trail);
}

// A level of three tubes contributes its mean; equal concentrations across curves merge, and
// the fit reproduces the certified-style closed form of three exact levels.
TEST_F(CurveMergeTest, PoolingAndMergingPoints) {
  const MergeCurveRow row =
      MergeRowOfLines(CurveLines("L", {{"0.5", "1234"}, {"0.5", "1250"}, {"0.5", "1266"}, {"5", "600"}}), nullptr);
  ASSERT_EQ(row.levels.size(), 2);
  EXPECT_EQ(row.levels[0].onsets, QStringList({"1234", "1250", "1266"}));
  const std::vector<StandardPoint> merged =
      MergeEqualConcentrations({{0.5, 1250}, {5, 600}, {0.5, 1150}, {0, 3000}, {-1, 10}, {0.05, 2000}});
  ASSERT_EQ(merged.size(), 3);
  EXPECT_EQ(merged[0].onset, 1200);
  EXPECT_EQ(merged[2].concentration, 0.05);
}

TEST_F(CurveMergeTest, RefusalsAndDegenerateInput) {
  // A linear file takes part with its pairs.
  QStringList linear = {"d", "o", "L", "s", "E", "W", "", "", "", "2.8785", "-0.3333", "-1", "0.03125", "2",
                        "95", "TTR", "3", "2", "600", "0.25", "1200", "0.03125", "2400"};
  ASSERT_TRUE(merge.addCurveFile(write("lin.std", linear)));
  EXPECT_EQ(merge.rows()[0].equation, "LgTg=2.8785-0.3333LgC");
  EXPECT_EQ(merge.rows()[0].threshold, "95");
  // An encrypted file (scrambled coefficients) is not a number.
  QStringList encrypted = linear;
  encrypted[9] = "#2#.#8#";
  EXPECT_FALSE(merge.addCurveFile(write("enc.std", encrypted)));
  // An onset of 0 has no logarithm: that level is left out, the rest still fits.
  ASSERT_TRUE(merge.addCurveFile(write("zero.std", CurveLines("L", {{"0.5", "0"}, {"5", "600"}, {"0.05", "2000"},
                                                                      {"0.005", "3000"}}))));
  merge.choose();
  merge.merge({0});
  EXPECT_TRUE(prompter.wasTold(kTooFewChosenMessage));
  EXPECT_FALSE(merge.canSave());
  merge.merge({0, 1});
  EXPECT_TRUE(merge.result());
  // Two curves at the same two levels give no parabola.
  CurveMerge two(prompter, data.audit());
  two.addCurveFile(write("p.std", CurveLines("L", {{"0.5", "1200"}, {"5", "600"}})));
  two.addCurveFile(write("q.std", CurveLines("L", {{"0.5", "1100"}, {"5", "650"}})));
  two.choose();
  two.merge({0, 1});
  EXPECT_FALSE(two.result());
  EXPECT_TRUE(prompter.wasTold(kMergeNoFitMessage));
  // Cancelled save.
  prompter.clear();
  EXPECT_FALSE(two.save(folder.root()));
  EXPECT_TRUE(prompter.wasTold(kMergeSaveCancelledMessage));
}

// A file that gives the merge nothing is refused by its name and never counts as a curve; the
// refusal says why in words and never shows what the file holds.
TEST_F(CurveMergeTest, FilesWithoutPointsOrNotCurvesAreRefusedByName) {
  const QString good = write("good.std", CurveLines("L1", {{"0.5", "1200"}, {"5", "600"}, {"0.05", "2000"}}));
  const QString pointless = write("nopoints.std", CurveLines("L2", {}));
  const QString zeroOnly = write("zeros.std", CurveLines("L3", {{"0", "0"}}));
  QByteArray binary = NarrowText::encode(CurveLines("L4", {}).mid(0, 9).join("\r\n")) + "\r\n";
  binary += QByteArray("\x7f\x45\x4c\x46\x02\x01BINARYPART\x00\x00\x13\r\n", 21).repeated(20);
  const QString binaryFile = folder.file("binary.std");
  {
    QFile f(binaryFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(binary);
  }
  const QString zero = folder.file("zero.std");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));

  ASSERT_TRUE(merge.addCurveFile(good));
  struct Case {
    QString path;
    const char* reason;
  };
  const Case cases[] = {
      {pointless, "没有可用的标准点"},
      {zeroOnly, "没有可用的标准点"},
      {binaryFile, "第10行不是数字"},
      {zero, "不是普通文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    prompter.clear();
    EXPECT_FALSE(merge.addCurveFile(c.path));
    ASSERT_EQ(prompter.asked().size(), 1);
    const QString told = prompter.asked()[0].text;
    EXPECT_TRUE(told.contains(c.path)) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
    EXPECT_FALSE(told.contains("BINARY") || told.contains(QChar(0x7f)) || told.contains(QChar(0)));
  }
  // Only the good curve stands in the table: one curve is too few to merge.
  EXPECT_EQ(merge.rows().size(), 1);
  EXPECT_FALSE(merge.canChoose());
}

TEST_F(CurveMergeTest, AtMostTenCurves) {
  const QString path = write("a.std", CurveLines("L", {{"0.5", "1200"}}));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(merge.addCurveFile(path));
  EXPECT_FALSE(merge.loadCurve(folder.root()));
  EXPECT_TRUE(prompter.wasTold(kTooManyCurvesMessage));
  CurveMerge other(prompter, data.audit());
  EXPECT_FALSE(other.loadCurve(folder.root()));  // dialog cancelled
  EXPECT_TRUE(prompter.wasTold(kCannotOpenMessage));
}

}  // namespace

namespace {

// NIST StRD "Pontius" through the merge's fit: the loads (scaled to 1e6, so lg C = x / 1e6)
// become concentrations 10^(x/1e6) and the deflections onset times 10^y; the certified
// coefficients then come back as a, b * 1e-6 and c * 1e-12, to 9 significant digits.
TEST(CurveMergeFit, PontiusCertifiedValues) {
  std::vector<StandardPoint> points;
  for (const pontius::Observation& o : pontius::Observations())
    points.push_back({std::pow(10.0, o.x * 1e-6), std::pow(10.0, o.y)});
  const auto curve = FitMergedCurve(points);
  ASSERT_TRUE(curve);
  EXPECT_NEAR(curve->a / pontius::kB0, 1, 5e-10);
  EXPECT_NEAR(curve->b * 1e-6 / pontius::kB1, 1, 5e-10);
  EXPECT_NEAR(curve->c * 1e-12 / pontius::kB2, 1, 5e-10);
}

}  // namespace
