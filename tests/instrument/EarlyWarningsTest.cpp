// The early-warning engine alone: which tube states raise which warning, where the limits lie,
// and that a warning that stays true is raised once however many ticks see it.
#include <gtest/gtest.h>

#include "instrument/EarlyWarnings.h"

using namespace tubalyx;

namespace {

// No onsetSeconds is set, so the tube has not crossed; it has been read for 600 s. An empty group
// means the tube has no replicates.
TubeWatch Tube(int tube, QString group = {}) {
  TubeWatch t;
  t.tube = tube;
  t.group = std::move(group);
  t.measuredSeconds = 600;
  return t;
}

TubeWatch Crossed(int tube, int onset, QString group = {}) {
  TubeWatch t = Tube(tube, std::move(group));
  t.onsetSeconds = onset;
  // Measured time is at least 10 s past the onset: onset 900 gives 910, while onset 300 still
  // gives 600.
  t.measuredSeconds = std::max(onset + 10, 600);
  return t;
}

// Only the kinds are compared, in the order the engine returns them.
QList<WarningKind> Kinds(const QList<EarlyWarning>& warnings) {
  QList<WarningKind> kinds;
  for (const EarlyWarning& w : warnings) kinds << w.kind;
  return kinds;
}

}  // namespace

// With a result CV set, that CV decides the split and not the onsets. CV 10 with onsets 500 and
// 2000 raises nothing; CV 10.5 raises a split though neither tube crossed.
TubeWatch WithResultCv(TubeWatch t, double cv) {
  t.groupCvPercent = cv;
  return t;
}

// Each case uses a fresh engine at 700 s. The list returned by watchTubes and the list kept in
// all() must match.
TEST(EarlyWarnings, TubeStatesRaiseTheirWarnings) {
  TubeWatch control = Crossed(1, 900);
  control.negativeControl = true;
  TubeWatch quietControl = Tube(2);
  quietControl.negativeControl = true;
  TubeWatch abnormal = Tube(3);
  abnormal.abnormalCurve = true;
  TubeWatch gaps = Tube(4);
  gaps.lostReadings = 1;
  // Negative controls are never compared as replicates, however far their onsets lie apart.
  TubeWatch controlA = Crossed(5, 300, "neg"), controlB = Crossed(6, 3000, "neg");
  // Both are in group "neg" with onsets 300 and 3000 s. Each raises ControlReacted, and no
  // ReplicateSplit is raised.
  controlA.negativeControl = controlB.negativeControl = true;
  TubeWatch waitingControl = Tube(7, "neg2"), crossedControl = Crossed(8, 200, "neg2");
  waitingControl.negativeControl = crossedControl.negativeControl = true;
  // A clear control read for 3000 s beside one crossed at 200 s would look split as replicates.
  // Only the crossed one warns.
  waitingControl.measuredSeconds = 3000;

  struct Case {
    const char* what;
    std::vector<TubeWatch> tubes;
    QList<WarningKind> expected;
  };
  // Split limit 10 %: onsets 1000 and 1150 s give a CV of 9.9 %, 1000 and 1160 s 10.5 %.
  const Case cases[] = {
      {"a negative control that crossed", {control}, {WarningKind::ControlReacted}},
      {"a negative control still clear", {quietControl}, {}},
      {"a sample that crossed is no control", {Crossed(9, 900)}, {}},
      {"an abnormal curve", {abnormal}, {WarningKind::AbnormalCurve}},
      {"lost readings", {gaps}, {WarningKind::ReadingsMissing}},
      {"a pair just within the limit", {Crossed(10, 1000, "A"), Crossed(11, 1150, "A")}, {}},
      {"a pair just past the limit", {Crossed(10, 1000, "A"), Crossed(11, 1160, "A")}, {WarningKind::ReplicateSplit}},
      {"tubes of different samples", {Crossed(10, 1000, "A"), Crossed(11, 2000, "B")}, {}},
      {"tubes of no group", {Crossed(10, 1000), Crossed(11, 2000)}, {}},
      {"one crossed, the other read well past it", {Crossed(12, 600, "C"), [] {
                                                       TubeWatch t = Tube(13, "C");
                                                       // By the same rule as the limit comment above, 600
                                                       // and 900 s give a CV of 28 %, which is past 10 %.
                                                       t.measuredSeconds = 900;
                                                       return t;
                                                     }()},
       {WarningKind::ReplicateSplit}},
      {"one crossed, the other not read long enough to tell", {Crossed(12, 600, "C"), [] {
                                                                  TubeWatch t = Tube(13, "C");
                                                                  // 600 and 680 s give only 8.8 %, so no split yet.
                                                                  t.measuredSeconds = 680;
                                                                  return t;
                                                                }()},
       {}},
      {"neither crossed", {Tube(14, "D"), Tube(15, "D")}, {}},
      {"a result whose CV is past the limit", {WithResultCv(Tube(16, "E"), 10.5), WithResultCv(Tube(17, "E"), 10.5)},
       {WarningKind::ReplicateSplit}},
      {"a result's CV within the limit is what counts",
       {WithResultCv(Crossed(18, 500, "F"), 10), WithResultCv(Crossed(19, 2000, "F"), 10)}, {}},
      {"negative controls far apart are no split", {controlA, controlB},
       {WarningKind::ControlReacted, WarningKind::ControlReacted}},
      {"a clear control beside a reacting one", {waitingControl, crossedControl}, {WarningKind::ControlReacted}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EarlyWarnings engine;
    EXPECT_EQ(Kinds(engine.watchTubes(700, c.tubes)), c.expected);
    EXPECT_EQ(Kinds(engine.all()), c.expected);
  }
}

TEST(EarlyWarnings, TemperatureOutsideTheBandForMoreThanAMinute) {
  struct Case {
    const char* what;
    std::vector<QString> perCycle;  // one every 10 s from 10 s on
    int raisedAtCycle;              // 0: never
  };
  const Case cases[] = {
      {"at the band's edges", {"360", "380", "360", "380", "360", "380", "360", "380", "360", "380"}, 0},
      {"out for exactly a minute", {"381", "381", "381", "381", "381", "381", "381", "370"}, 0},
      {"out for seventy seconds", {"381", "381", "381", "381", "381", "381", "381", "381"}, 8},
      {"too cold", {"359", "350", "350", "350", "350", "350", "350", "350"}, 8},
      {"back in the band starts the minute again", {"385", "385", "385", "385", "370", "385", "385", "385", "385",
                                                     "385", "385", "385", "385"}, 13},
      {"an answer without a number keeps the excursion", {"385", "385", "???", "385", "385", "385", "385", "385"}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EarlyWarnings engine;
    int raisedAt = 0;
    for (size_t i = 0; i < c.perCycle.size(); ++i) {
      const QList<EarlyWarning> raised = engine.watchTemperature(10 * int(i + 1), c.perCycle[i]);
      if (!raised.isEmpty()) {
        // A second non-empty answer within one excursion fails the case.
        EXPECT_EQ(raisedAt, 0) << "raised twice";
        raisedAt = int(i + 1);
        // A temperature warning names no tube.
        EXPECT_TRUE(raised[0].tubes.isEmpty());
      }
    }
    EXPECT_EQ(raisedAt, c.raisedAtCycle);
  }
}

// Two hours of ticks: a reacting control, a split pair, a tube with gaps and an incubator
// that stays too warm each give one warning and one log line, and a second excursion another.
TEST(EarlyWarnings, AWarningThatStaysTrueIsRaisedOnce) {
  // 720 ticks of 10 s. The expected five warnings are the control, the pair S (onsets 500 and 900
  // s, CV 40 %), tube 4's gaps, and two temperature excursions.
  EarlyWarnings engine;
  QStringList log;
  for (int tick = 1; tick <= 720; ++tick) {
    const int seconds = 10 * tick;
    TubeWatch control = Crossed(1, 400);
    control.negativeControl = true;
    TubeWatch gaps = Crossed(4, 800);
    // The lost count keeps rising, yet the same readings-missing warning is not raised again.
    gaps.lostReadings = tick / 100 + 1;  // more readings go missing as the run goes on
    const std::vector<TubeWatch> tubes = {control, Crossed(2, 500, "S"), Crossed(3, 900, "S"), gaps};
    log << WarningLogLines(engine.watchTubes(seconds, tubes));
    const bool secondExcursion = tick >= 400 && tick < 420;
    // Ticks 1 to 299 and 400 to 419 read 39.2℃. The 371 readings between them end the first
    // excursion, and the second lasts 200 s.
    log << WarningLogLines(engine.watchTemperature(seconds, tick < 300 || secondExcursion ? "392" : "371"));
  }
  EXPECT_EQ(engine.all().size(), 5);
  ASSERT_EQ(log.size(), 5) << log.join('\n').toStdString();
  EXPECT_TRUE(log[0].startsWith("预警：阴性对照达限：第1管 400 s")) << log[0].toStdString();
  EXPECT_TRUE(log.contains("预警：读数缺失：第4管"));
  EXPECT_EQ(engine.tubeText(2), "平行管差异过大");
  EXPECT_EQ(engine.tubeText(4), "读数缺失");
  // Tube 5 was never watched, so it has no text.
  EXPECT_TRUE(engine.tubeText(5).isEmpty());
  // The status names the latest warning: the second excursion, out from 4000 s (tick 400).
  EXPECT_TRUE(engine.statusText().startsWith("预警 5 项，最近：温度超出37±1℃：39.2℃，自 4000 s 起"))
      << engine.statusText().toStdString();

  // reset() clears the list and the status text.
  engine.reset();
  EXPECT_TRUE(engine.all().isEmpty());
  EXPECT_TRUE(engine.statusText().isEmpty());
}

TEST(EarlyWarnings, TubesLosingReadingsAtOneTickShareALogLine) {
  EarlyWarnings engine;
  std::vector<TubeWatch> tubes;
  for (int t = 1; t <= 3; ++t) {
    tubes.push_back(Tube(t));
    tubes.back().lostReadings = 1;
  }
  TubeWatch abnormal = Tube(9);
  abnormal.abnormalCurve = true;
  tubes.push_back(abnormal);
  // Three tubes losing readings on one tick share one log line. The abnormal-curve line comes
  // first, though tube 9 was listed last.
  EXPECT_EQ(WarningLogLines(engine.watchTubes(300, tubes)),
            QStringList({"预警：曲线异常：第9管", "预警：读数缺失：第1、2、3管"}));
  // all() still keeps one warning for each tube.
  EXPECT_EQ(engine.all().size(), 4);
}

TEST(EarlyWarnings, NegativeControlNames) {
  // "空白" also counts as a negative control; positive controls, standards, samples and the empty
  // name do not.
  for (const char* name : {"质控阴性-", "阴性对照", "阴性对照(-)", "空白"}) EXPECT_TRUE(IsNegativeControlName(name)) << name;
  for (const char* name : {"质控阳性+", "阳性对照", "内毒素标准", "样品", ""}) EXPECT_FALSE(IsNegativeControlName(name)) << name;
}
