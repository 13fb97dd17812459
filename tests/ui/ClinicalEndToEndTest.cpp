// A whole clinical run against the simulated tube reader at a small time scale: glucan samples
// of known concentrations go from the tube table to stored rows and a raw-data file, while one
// tube is pulled early, one stands in a well the table does not name, and the line has the
// faults of a real one (lost, garbled and cut answers).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <map>

#include "QtPrinters.h"
#include "ClinicalWindowSetup.h"
#include "StoredCurves.h"
#include "base/NarrowText.h"
#include "base/Prompter.h"
#include "base/RunState.h"
#include "base/SiteSettings.h"
#include "base/TimeScale.h"
#include "clinical/ClinicalAudit.h"
#include "clinical/RawDataFile.h"
#include "clinical/ReagentLots.h"
#include "db/AuditQuery.h"
#include "db/CliniExamListTable.h"
#include "db/CliniExamStdTable.h"
#include "db/MissingReadings.h"
#include "db/ResultsDatabase.h"
#include "instrument/SerialLink.h"
#include "kinetics/NumberText.h"
#include "log/OperationLog.h"
#include "log/TextLog.h"
#include "ui/CliniExamFrm1.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.02;
// The simulated tubes: lg(95 % onset) = 3.6 - 0.45 lg(C pg/mL), then falling at 0.2 per minute.
constexpr double kSimA = 3.6, kSimB = -0.45, kSlope = 0.2, kBaseline = 3000;
// The stored curves (C in ng/mL, as the curve table keeps glucan): one line for every threshold.
constexpr double kCurveA = 2.25, kCurveB = -0.45;

struct Planned {
  int tube;
  int tubes;
  double pgPerMl;
};
const std::vector<Planned> kPlan = {{1, 2, 20}, {3, 2, 80}, {5, 2, 200}, {7, 1, 50}};

QString Scenario(const QString& faults) {
  QString ini = "[instrument]\nserial=RVD-1801-0001\nmodules=4\nheader=1\nclock=readings\n"
                "[temperature]\npoints=0:37.0\n[curves]\nglucan=3.6 -0.45\n";
  for (const Planned& p : kPlan)
    for (int j = 0; j < p.tubes; ++j)
      ini += QString("[well.%1]\nbaseline=%2\ncurve=glucan\nconc=%3\nslope=0.2\nnoise=0\n")
                 .arg(p.tube + j)
                 .arg(kBaseline)
                 .arg(p.pgPerMl);
  // Pulled after 20 minutes; a tube for 10 minutes in well 10, which no sample names.
  ini += "[well.8]\nbaseline=3000\ncurve=glucan\nconc=20\nslope=0.2\nremove=1200\n"
         "[well.10]\nbaseline=3000\ncurve=glucan\nconc=20\nslope=0.2\nremove=600\n";
  return ini + faults;
}

double Onset95(double pgPerMl) { return std::pow(10.0, kSimA + kSimB * std::log10(pgPerMl)); }

// The simulated tube's relative reading: it already sinks a little before its 95 % onset.
double SimRelative(double pgPerMl, double seconds) {
  return 1 - 0.05 * std::exp(kSlope / 60 * (seconds - Onset95(pgPerMl)));
}

// The answer (1-based) each stored reading of a well came from: the first later answer that
// carries its value. Shorter than the readings when one of them was never sent. A reading
// carried over a lost slot (`gaps`) came from no answer: it stands one answer after the last.
std::vector<int> SourceAnswers(const Readings& stored, const SimulatedInstrument::Sent& sent, int well,
                               const std::vector<int>& gaps) {
  std::vector<int> sources;
  qsizetype answer = 0;
  for (int k = 1; k <= stored.count(); ++k) {
    if (std::find(gaps.begin(), gaps.end(), k) != gaps.end()) {
      sources.push_back(sources.empty() ? 1 : sources.back() + 1);
      continue;
    }
    while (answer < sent.readings.size() && sent.readings[answer][well - 1] != stored.at(k)) ++answer;
    if (answer == sent.readings.size()) break;
    sources.push_back(int(++answer));
  }
  return sources;
}

struct Onset {
  double seconds;  // on the program's clock
  double bound;    // what rounding allows
};

// The 90 % onset the program must find for a tube, given the answers its readings came from.
// The n-th answer shows the tube at 10·n s and the program dates its reading i at 10·i s, so
// each answer lost before the crossing makes the onset 10 s early.
Onset Expected90(double pgPerMl, const std::vector<int>& sources) {
  const auto relative = [&](int reading) { return SimRelative(pgPerMl, 10.0 * sources[reading - 1]); };
  const double baseline = (relative(13) + relative(14) + relative(15)) / 3;
  const double drop = 1 - 0.9 * baseline;
  const double perSecond = kSlope / 60;
  const double crossing = Onset95(pgPerMl) + std::log(drop / 0.05) / perSecond;
  size_t before = 1;  // the last reading taken before the crossing
  while (before < sources.size() && 10.0 * sources[before] <= crossing) ++before;
  EXPECT_LE(sources.at(before), sources[before - 1] + 1) << "an answer lost across the crossing";
  const int lost = sources[before - 1] - int(before);
  // Whole readings are up to 0.5 off, their baseline too, so reading − 0.9·baseline is up to
  // 0.95 off; the curve falls kBaseline·drop·perSecond a second there. The onset is rounded
  // to a whole second (0.5), and the straight line between readings 10 s apart misses the
  // bending curve by at most 10²/8·perSecond seconds, times e^(10·perSecond) as the bend grows.
  const double bound = 0.5 + 0.95 / (kBaseline * drop * perSecond) + 12.5 * perSecond * std::exp(10 * perSecond);
  return {crossing - 10 * lost, bound};
}

// Where a tube's readings first cross 90 % of their baseline (readings 13 to 15), interpolated.
double Crossing90(const Readings& r) {
  const double baseline = (r.at(13) + r.at(14) + r.at(15)) / 3.0;
  for (int i = 16; i < r.count(); ++i) {
    const double y1 = r.at(i) / baseline, y2 = r.at(i + 1) / baseline;
    if (y1 >= 0.9 && y2 < 0.9) return 10 * i + 10 * (0.9 - y1) / (y2 - y1);
  }
  return 0;
}

double ConcentrationAt(double seconds) { return 1000 * std::pow(10.0, (std::log10(seconds) - kCurveA) / kCurveB); }

class ClinicalEndToEndBase : public ClinicalWindowSetup {
 protected:
  // A scenario of its own, tubes and faults.
  struct WholeScenario {
    QString text;
  };
  explicit ClinicalEndToEndBase(const WholeScenario& scenario)
      : ClinicalWindowSetup(scenario.text, kScale, "RVD-1801-0001") {
    StoreKineticCurves(database.db(), kGlucanItem, "BG1801", QString::number(kCurveA), QString::number(kCurveB),
                       "0.000001");
  }
  // The planned tubes with these faults.
  explicit ClinicalEndToEndBase(const QString& faults) : ClinicalEndToEndBase(WholeScenario{Scenario(faults)}) {}

  template <typename T>
  T* field(ui::TCliniExamFrm1& w, const char* name) {
    return w.findChild<T*>(QString::fromUtf8(name));
  }

  // Waits for the temperature, fills the planned samples and one for the tube pulled early,
  // and clicks "开  始".
  void fillAndStart(ui::TCliniExamFrm1& window) {
    window.show();
    ASSERT_TRUE(RunEventsUntil([&] { return window.startButton()->isEnabled(); }, 20000));
    EXPECT_EQ(window.form().wellCount(), 32);
    window.chooseItem(kGlucanItem);
    field<QComboBox>(window, "样本品种")->setCurrentText("血浆");
    field<QLineEdit>(window, "稀释倍数")->setText("1");
    for (const Planned& p : kPlan) {
      field<QSpinBox>(window, "管号")->setValue(p.tube);
      field<QSpinBox>(window, "平行管数")->setValue(p.tubes);
      field<QComboBox>(window, "姓名")->setCurrentText(QString("样%1").arg(p.tube));
      ASSERT_TRUE(window.fillSingle()) << prompter.asked.join('|').toStdString();
    }
    field<QSpinBox>(window, "管号")->setValue(8);
    field<QComboBox>(window, "姓名")->setCurrentText("拔出");
    ASSERT_TRUE(window.fillSingle());
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
  }
  bool runToItsEnd(ui::TCliniExamFrm1& window) {
    return RunEventsUntil([&] { return window.session().state() == AcquisitionSession::State::Ended; }, 240000);
  }
};

struct LineFaults {
  const char* what;
  const char* faults;
  const char* errorLine;  // what the error log must show; empty: nothing to show
};

void PrintTo(const LineFaults& c, std::ostream* os) { *os << c.what; }

class ClinicalEndToEnd : public ClinicalEndToEndBase, public ::testing::TestWithParam<LineFaults> {
 protected:
  ClinicalEndToEnd() : ClinicalEndToEndBase(GetParam().faults) {}
};

// Whatever the line does, every sample is stored once, with readings that keep their place in
// time: the onset times are those of the same run without faults, to within rounding.
TEST_P(ClinicalEndToEnd, KnownConcentrationsAreStoredWithTheirReadings) {
  ASSERT_TRUE(sim.started());
  ui::TCliniExamFrm1 window(database.db(), folder.paths(), state, settings, prompter, serial);
  fillAndStart(window);
  ASSERT_TRUE(runToItsEnd(window)) << "readings answers: " << sim.sent().readings.size()
                                   << ", simulator running: " << sim.running();
  // Told once the tick that ended the run has returned.
  EXPECT_TRUE(RunEventsUntil([&] { return prompter.wasTold("采集时间到! "); }, 5000));
  const QStringList logged = logTexts();
  EXPECT_TRUE(logged.contains("第8管试管拔出;"));
  EXPECT_TRUE(logged.contains("第10孔插管;"));
  if (*GetParam().errorLine) {
    QFile errors(folder.paths().errorLog());
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_TRUE(NarrowText::decode(errors.readAll()).contains(GetParam().errorLine));
  }

  const QList<CliniExamListRow> rows = LoadCliniExamList(database.db());
  ASSERT_EQ(rows.size(), int(kPlan.size()));
  const QString dataFile = folder.paths().fromStoredPath(rows[0]["DataFilePath"]);
  const QStringList lines = RawDataFile::readLines(dataFile);
  ASSERT_EQ(lines.size(), 24 * int(kPlan.size()));
  const SimulatedInstrument::Sent sent = sim.sent();

  for (int i = 0; i < rows.size(); ++i) {
    const CliniExamListRow& row = rows[i];
    const auto planned = std::find_if(kPlan.begin(), kPlan.end(), [&](const Planned& p) {
      return QString::number(p.tube) == row["试管编号"];
    });
    ASSERT_NE(planned, kPlan.end());
    SCOPED_TRACE(row["姓名"].toStdString());
    EXPECT_EQ(row["姓名"], QString("样%1").arg(planned->tube));
    EXPECT_EQ(row["DataFilePath"], rows[0]["DataFilePath"]);
    // Stored with its audit rows, by the logged-in user.
    const std::vector<AuditRecord> stored = AuditHistory(database.db(), "CliniExamList", ClinicalAuditKey(row));
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front().entry.user, state.loginUser);
    EXPECT_EQ(stored.front().entry.action, "存储结果");
    // The judged (90 %) time is the crossing of the readings the instrument sent, to the
    // second, and the concentration is the curve's value at that time.
    const QStringList record = lines.mid(24 * i, 24);
    double crossings = 0;
    for (int j = 0; j < planned->tubes; ++j) crossings += Crossing90(Readings::parse(record[21 + j]));
    const double meanTime = row["平均时间"].toDouble();
    EXPECT_NEAR(meanTime, crossings / planned->tubes, 1);
    EXPECT_TRUE(row["实测值"].endsWith(" pg/mL"));
    const double measured = ParseDecimal(row["实测值"].chopped(6)).value_or(-1);
    EXPECT_NEAR(measured, ConcentrationAt(meanTime), 0.051);

    // The record holds the same result and the readings the instrument sent, in order.
    EXPECT_EQ(record[0], row["姓名"]);
    EXPECT_EQ(record[19], row["实测值"]);
    std::vector<int> sources;
    bool lostSlots = false;
    for (int j = 0; j < planned->tubes; ++j) {
      const Readings stored = Readings::parse(record[21 + j]);
      EXPECT_EQ(stored.count(), 360);
      const WellReadingTable& well = window.run().well(planned->tube + j);
      lostSlots = lostSlots || !well.gaps().empty();
      sources = SourceAnswers(stored, sent, planned->tube + j, well.gaps());
      ASSERT_EQ(int(sources.size()), stored.count()) << "a reading of tube " << planned->tube + j << " was never sent";
    }
    // Against the scenario: the instrument moves on with every readings answer, so the onset
    // is met to within rounding, and so is the known concentration through the stored curve.
    // A slot lost around the onset (a busy computer) may move it by one reading step.
    Onset expected = Expected90(planned->pgPerMl, sources);
    if (lostSlots) expected.bound += kReadingSeconds;
    EXPECT_NEAR(meanTime, expected.seconds, expected.bound);
    EXPECT_NEAR(measured, ConcentrationAt(expected.seconds),
                ConcentrationAt(expected.seconds - expected.bound) - ConcentrationAt(expected.seconds) + 0.051);
  }
}


INSTANTIATE_TEST_SUITE_P(
    LineFaults, ClinicalEndToEnd,
    ::testing::Values(
        LineFaults{"TwoReadingsAnswersLost", "[fault.1]\nkind=silent\ncommand=4\nfrom=100\ncount=2\n", "发送4接收失败"},
        LineFaults{"EveryFifthAnswerGarbled", "[fault.1]\nkind=garble\ncommand=4\nfrom=5\nevery=5\ncount=0\n",
                   "发送4接收失败"},
        LineFaults{"FirstAnswerCutAtASegment", "[fault.1]\nkind=split\ncommand=4\nfrom=1\natSegment=1\ngap=300\n", ""}),
    [](const ::testing::TestParamInfo<LineFaults>& info) { return std::string(info.param.what); });

class UnattendedStoreFailure : public ClinicalEndToEndBase, public ::testing::Test {
 protected:
  // A tube no sample names keeps the run going past the samples' own time.
  UnattendedStoreFailure() : ClinicalEndToEndBase("[well.11]\nbaseline=3000\n") {}
};

// Nobody is at the instrument: the raw-data file cannot be written, and each box that says so
// stands open for a minute. Polling goes on behind every box, and each sample gets exactly one
// row.
TEST_F(UnattendedStoreFailure, EverySampleIsStoredOnceAndPollingGoesOn) {
  ASSERT_TRUE(sim.started());
  ui::TCliniExamFrm1 window(database.db(), folder.paths(), state, settings, prompter, serial);
  fillAndStart(window);
  ASSERT_TRUE(RunEventsUntil([&] { return window.store().rawDataFile() != nullptr; }, 5000));
  // A folder where the file and its retries would go: no one can write there, not even root.
  const QString path = window.store().rawDataFile()->path();
  QDir().mkpath(path);
  for (int retry = 1; retry <= 9; ++retry) QDir().mkpath(QString(path).replace(".dat", QString("@%1.dat").arg(retry)));
  QList<int> cyclesAtOpen, cyclesAtClose;
  prompter.openForMs = 60000;
  prompter.opened = [&](const QString&) { cyclesAtOpen << window.run().cycleCount(); };
  prompter.closed = [&](const QString&) { cyclesAtClose << window.run().cycleCount(); };
  ASSERT_TRUE(runToItsEnd(window));
  prompter.openForMs = 0;
  RunEventsUntil([&] { return prompter.wasTold("采集时间到! "); }, 20000);

  const QList<CliniExamListRow> rows = LoadCliniExamList(database.db());
  QStringList names;
  for (const CliniExamListRow& row : rows) names << row["姓名"];
  names.sort();
  EXPECT_EQ(names, (QStringList{"样1", "样3", "样5", "样7"}));
  EXPECT_EQ(prompter.asked.filter("原始数据未能写入").size(), int(kPlan.size()));
  // Every box that stood open during the run saw the slots go on: six in a minute.
  ASSERT_FALSE(cyclesAtClose.isEmpty());
  for (int i = 0; i < cyclesAtClose.size(); ++i)
    if (window.run().cycleCount() > cyclesAtClose[i]) {
      EXPECT_GE(cyclesAtClose[i] - cyclesAtOpen[i], 5) << i;
    }
}

// The instrument goes away during the run. Tubes of their own scenario: one that reacts
// early (all its thresholds crossed before the outage), one whose onset falls in the outage and
// one that never reacts. A slot lost on its own lies on the early tube's 90 % crossing.
struct Outage {
  int tube;
  double pgPerMl;  // 0: never reacts
};
const std::vector<Outage> kOutageTubes = {{1, 200}, {2, 20}, {3, 0}};

QString OutageScenario(const QString& faults) {
  QString ini = "[instrument]\nserial=RVD-1801-0001\nmodules=4\nheader=1\nclock=readings\n"
                "[temperature]\npoints=0:37.0\n[curves]\nglucan=3.6 -0.45\n";
  for (const Outage& t : kOutageTubes)
    ini += t.pgPerMl > 0 ? QString("[well.%1]\nbaseline=3000\ncurve=glucan\nconc=%2\nslope=0.2\nnoise=0\n")
                               .arg(t.tube)
                               .arg(t.pgPerMl)
                         : QString("[well.%1]\nbaseline=3000\nnoise=0\n").arg(t.tube);
  // The reader falls silent for 3.5 s at slot 64's presence question (the 65th, after the start
  // handshake's), the last question of the slot, asked about 6 s into it: the slot, on the
  // 200 pg/mL tube's 90 % crossing (633 s), is lost, and the next slot's questions are answered.
  return ini + "[fault.1]\nkind=silent\ncommand=6\nfrom=65\nduration=3500\n" + faults;
}

// Where the simulated tube crosses `fraction` of its baseline (readings 13 to 15, about its
// relative reading at 140 s): 633 s at 90 % for 200 pg/mL (85 % at 735 s); 1249 s at 90 % for
// 20 pg/mL (94 % at 1100 s).
double CrossingOf(double pgPerMl, double fraction) {
  const double baseline = SimRelative(pgPerMl, 140);
  return Onset95(pgPerMl) + std::log((1 - fraction * baseline) / 0.05) / (kSlope / 60);
}

class ClinicalOutage : public ClinicalEndToEndBase, public ::testing::Test {
 protected:
  explicit ClinicalOutage(const QString& faults) : ClinicalEndToEndBase(WholeScenario{OutageScenario(faults)}) {}

  void fillAndStartOutage(ui::TCliniExamFrm1& window) {
    window.show();
    ASSERT_TRUE(RunEventsUntil([&] { return window.startButton()->isEnabled(); }, 20000));
    window.chooseItem(kGlucanItem);
    field<QComboBox>(window, "样本品种")->setCurrentText("血浆");
    field<QLineEdit>(window, "稀释倍数")->setText("1");
    for (const Outage& t : kOutageTubes) {
      field<QSpinBox>(window, "管号")->setValue(t.tube);
      field<QSpinBox>(window, "平行管数")->setValue(1);
      field<QComboBox>(window, "姓名")->setCurrentText(QString("样%1").arg(t.tube));
      ASSERT_TRUE(window.fillSingle()) << prompter.asked.join('|').toStdString();
    }
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
  }

  std::map<int, CliniExamListRow> rowsByTube() {
    std::map<int, CliniExamListRow> rows;
    for (const CliniExamListRow& row : LoadCliniExamList(database.db())) rows[row["试管编号"].toInt()] = row;
    return rows;
  }

  // The early tube: its result stands, its one lost slot bridged at the crossing, within one
  // reading step of the run without faults.
  void expectEarlyTubeMeasured(const CliniExamListRow& row) {
    EXPECT_NEAR(row["平均时间"].toDouble(), CrossingOf(200, 0.9), kReadingSeconds + 2);
    EXPECT_TRUE(row["实测值"].endsWith(" pg/mL")) << row["实测值"].toStdString();
    EXPECT_FALSE(row["实测值"].startsWith('<'));
  }

  static void expectRetest(const CliniExamListRow& row) {
    EXPECT_EQ(row[kReadingsMissingColumn], kRetestNote);
    EXPECT_EQ(row["实测值"], kRetestNote);
    EXPECT_EQ(row["平均时间"], "");
    EXPECT_EQ(row["变异系数"], "");
  }
};

class OutageAcrossAnOnset : public ClinicalOutage {
 protected:
  // Slot 110's presence question (two more were asked in the silent slot) pulls the cable; the
  // reader is back 250 s later: readings from 1100 s to about 1350 s never come, across the
  // 20 pg/mL tube's 90 % crossing.
  OutageAcrossAnOnset()
      : ClinicalOutage("[fault.2]\nkind=vanish\ncommand=6\nfrom=113\nreturn=250000\n") {}
};

TEST_F(OutageAcrossAnOnset, OnsetInTheGapIsNoResult) {
  ASSERT_TRUE(sim.started());
  ui::TCliniExamFrm1 window(database.db(), folder.paths(), state, settings, prompter, serial);
  fillAndStartOutage(window);
  // While away, the early tube's live result is provisional and says the instrument is away.
  ASSERT_TRUE(RunEventsUntil(
      [&] { return window.run().waitingForInstrument() && window.run().cycleCount() > 115; }, 120000));
  const QString shown = window.table().cell(1, TubeColumn::Result);
  EXPECT_TRUE(shown.endsWith(" (" + kProvisionalNote + ")")) << shown.toStdString();
  ASSERT_TRUE(runToItsEnd(window));
  EXPECT_TRUE(prompter.wasTold(kLinkBackText));

  std::map<int, CliniExamListRow> rows = rowsByTube();
  ASSERT_EQ(rows.size(), 3u);
  expectEarlyTubeMeasured(rows[1]);
  const std::vector<int>& gaps = window.run().well(1).gaps();
  EXPECT_TRUE(std::any_of(gaps.begin(), gaps.end(), [](int g) { return g >= 60 && g <= 70; }))
      << "no slot lost near the early tube's crossing";
  expectRetest(rows[2]);
  // The tube that never reacted was measured to its end: a negative, gap or not.
  EXPECT_TRUE(rows[3]["实测值"].startsWith('<')) << rows[3]["实测值"].toStdString();
  EXPECT_EQ(window.table().cell(2, TubeColumn::Result), "读数缺失，需复检");
  // The raw-data file says which readings of the gap were carried.
  const QStringList lines = RawDataFile::readLines(folder.paths().fromStoredPath(rows[2]["DataFilePath"]));
  ASSERT_EQ(lines.size(), 3 * 24);
  int lost = 0;
  for (int r = 0; r < 3; ++r) lost = std::max(lost, int(Readings::parse(lines[24 * r + 21]).lost().size()));
  EXPECT_GE(lost, 20);
}

class OutagePastTheEnd : public ClinicalOutage {
 protected:
  // The cable is pulled at slot 90 (after the early tube's last crossing, before the 20 pg/mL
  // tube's first) and the reader never comes back.
  OutagePastTheEnd() : ClinicalOutage("[fault.2]\nkind=vanish\ncommand=6\nfrom=93\n") {}
};

TEST_F(OutagePastTheEnd, RunEndsOnTimeAndUnfinishedSamplesAreNoNegatives) {
  ASSERT_TRUE(sim.started());
  ui::TCliniExamFrm1 window(database.db(), folder.paths(), state, settings, prompter, serial);
  fillAndStartOutage(window);
  ASSERT_TRUE(runToItsEnd(window));
  EXPECT_TRUE(RunEventsUntil([&] { return prompter.wasTold("采集时间到! "); }, 5000));
  EXPECT_FALSE(window.session().linkUp());
  // Ended by the run's clock: the glucan time, not a slot more than the stop rule needs.
  EXPECT_GE(window.run().cycleCount(), kGlucanSeconds / kReadingSeconds);
  EXPECT_LE(window.run().cycleCount(), kGlucanSeconds / kReadingSeconds + 2);

  std::map<int, CliniExamListRow> rows = rowsByTube();
  ASSERT_EQ(rows.size(), 3u);
  expectEarlyTubeMeasured(rows[1]);
  expectRetest(rows[2]);
  expectRetest(rows[3]);  // never reacted, but its readings stopped: no negative
}

}  // namespace
