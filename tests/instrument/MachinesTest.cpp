// The polling machines fed scripted reply chunks, tick by tick.
#include <gtest/gtest.h>

#include "InstrumentTestSupport.h"
#include "base/Prompter.h"
#include "instrument/MeasurementCycle.h"
#include "instrument/ModuleScan.h"
#include "instrument/SelfTestCycle.h"
#include "instrument/StartHandshake.h"
#include "instrument/TemperatureWatch.h"
#include "instrument/TubePresence.h"
#include "instrument/WavelengthChange.h"
#include "log/OperationLog.h"

using namespace tubalyx;

namespace {

const QString kTemperature = "$TEMP01:372C#*";

class Machines : public ::testing::Test {
 protected:
  void reply(const QString& chunk) { ReceiveChunk(state, chunk.toLatin1()); }
  // A chunk as the session hands it over: it replaces the reply text and goes to the machine.
  void feed(PollingMachine& machine, const QString& chunk) {
    reply(chunk);
    machine.receive(chunk);
  }

  LogCapture logs;
  RunState state;
  RecordingSink sink;
  ScriptedPrompter prompter;
};

class Cycle : public Machines {
 protected:
  Cycle() { cycle.start(); }

  // A chunk from the instrument, as the serial link hands it to the reply text and the cycle.
  void answer(const QString& chunk) {
    reply(chunk);
    cycle.receive(chunk);
  }
  // Sends "2"; answers it; examines; answers "4"; examines; answers "6"; examines.
  void runGoodCycle(const QString& readings, const QString& presence) {
    cycle.start();
    cycle.tick();
    for (const QString& a : {kTemperature, readings, presence}) {
      answer(a);
      cycle.tick();
    }
  }

  QList<CycleData> completed;
  MeasurementCycle cycle{AcquisitionKind::Clinical, state, sink, [this](const CycleData& d) { completed << d; }};
  const QString readings = ReadingsReply(16, true);
  const QString presence = PresenceReply(QString(128, u'1'));
};

}  // namespace

TEST_F(Cycle, GoodCycleSendsTwoFourSixAndHandsOverTheThreeAnswers) {
  state.rawReplyLogging = true;
  cycle.tick();
  EXPECT_EQ(cycle.intervalMs(), 800);
  answer(kTemperature);
  cycle.tick();
  EXPECT_EQ(cycle.intervalMs(), 5000);
  answer(readings);
  cycle.tick();
  EXPECT_EQ(cycle.intervalMs(), 1500);
  answer(PresenceReply("10" + QString(126, u'0')));
  cycle.tick();

  EXPECT_EQ(sink.sent, "246");
  EXPECT_FALSE(cycle.active());
  ASSERT_EQ(completed.size(), 1);
  const CycleData& d = completed.first();
  EXPECT_EQ(d.cycleNumber, 1);
  EXPECT_EQ(d.temperatureDigits, "372");
  EXPECT_EQ(d.readings[0], 1000);
  EXPECT_EQ(d.readings[127], 1127);
  EXPECT_TRUE(d.present[0]);
  EXPECT_FALSE(d.present[1]);
  EXPECT_EQ(logs.errorLines(), QStringList());
  EXPECT_EQ(logs.rawReplies(), (QStringList{kTemperature, readings, d.presenceAnswer}));
}

// Pieces are put together until the final "*", however long the pause between them: a short
// pause costs nothing, a long one only a repeated question, whose answer is then passed over.
TEST_F(Cycle, AnswerInPiecesIsJoinedWhateverThePause) {
  for (const int looks : {2, 12}) {
    SCOPED_TRACE(looks);
    LogCapture fresh;
    sink.sent.clear();
    completed.clear();
    cycle.start();
    cycle.tick();
    answer(kTemperature);
    cycle.tick();
    answer(readings.left(420));
    for (int i = 0; i < looks; ++i) cycle.tick();  // 250 ms apart
    EXPECT_EQ(cycle.state(), MeasurementCycle::State::AwaitReadings);
    answer(readings.mid(420));
    cycle.tick();
    EXPECT_EQ(cycle.state(), MeasurementCycle::State::AwaitPresence);
    answer(readings);  // the answer to the repeated question, late
    answer(presence);
    cycle.tick();
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().readings[127], 1127);
    EXPECT_EQ(completed.first().readingsAnswer, readings);
    EXPECT_EQ(sink.sent, looks < 6 ? "246" : "2446");
    EXPECT_EQ(fresh.errorLines(), looks < 6 ? QStringList() : QStringList{"发送4接收失败"});
  }
}

// A whole answer that is wrong is asked for again at once (the instrument answers in well under
// a second), and the good answer to the repeated question completes the same cycle.
TEST_F(Cycle, WrongAnswerIsAskedForAgainWithinTheCycle) {
  const QString garbled = QString(readings).replace(200, 1, u'x');
  using State = MeasurementCycle::State;
  const struct {
    int answered;  // good answers before the bad one
    QString bad;
    const char* line;
    State waiting;
  } cases[] = {{0, "$TEMP01:3C#*", "发送2接收失败", State::AwaitTemperature},
               {1, garbled, "发送4接收失败", State::AwaitReadings},
               {2, "x*", "发送6接收失败", State::AwaitPresence}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LogCapture fresh;
    sink.sent.clear();
    completed.clear();
    cycle.start();
    cycle.tick();
    const QString good[] = {kTemperature, readings, presence};
    for (int i = 0; i < c.answered; ++i) {
      answer(good[i]);
      cycle.tick();
    }
    answer(c.bad);
    cycle.tick();
    EXPECT_EQ(cycle.state(), c.waiting);
    EXPECT_EQ(cycle.intervalMs(), MeasurementCycle::kLookAgainMs);
    EXPECT_EQ(sink.sent, QByteArray("246").left(c.answered + 1) + QByteArray("246").mid(c.answered, 1));
    EXPECT_EQ(fresh.errorLines(), QStringList{c.line});
    for (int i = c.answered; i < 3; ++i) {
      answer(good[i]);
      cycle.tick();
    }
    EXPECT_EQ(completed.size(), 1);
  }
}

TEST_F(Cycle, SilenceIsMetByAskingAgain) {
  cycle.tick();  // "2", looked at after 800 ms
  for (int i = 0; i < 4; ++i) cycle.tick();  // 800 + 3 × 250 ms without a byte
  EXPECT_EQ(sink.sent, "22");
  EXPECT_EQ(logs.errorLines(), QStringList{"发送2接收失败"});
  answer(kTemperature);
  cycle.tick();
  EXPECT_EQ(cycle.state(), MeasurementCycle::State::AwaitReadings);
}

// The shape of a readings answer comes from the module scan, not from the first answer: the
// tail of an answer cut at a segment boundary is refused even as the run's first, and whole
// answers are never refused for differing from it.
TEST_F(Cycle, ReadingsMustCoverTheInstalledModules) {
  cycle.setInstalledModules(16);
  const QString tail = readings.mid(readings.indexOf(u'$', readings.indexOf(u'$', 1) + 1));
  cycle.tick();
  answer(kTemperature);
  cycle.tick();
  answer(tail);
  cycle.tick();
  EXPECT_EQ(cycle.state(), MeasurementCycle::State::AwaitReadings);
  answer(readings);
  cycle.tick();
  answer(presence);
  cycle.tick();
  ASSERT_EQ(completed.size(), 1);
  EXPECT_EQ(completed.first().readings[0], 1000);

  // Four modules: four data segments and 32 flags are a whole answer. Flags that stop short
  // of the installed wells, from an instrument that sends them all, are asked for again.
  cycle.setInstalledModules(4);
  runGoodCycle(ReadingsReply(4, false, 2000), PresenceReply("1010" + QString(27, u'0')));
  EXPECT_EQ(completed.size(), 1);
  EXPECT_EQ(cycle.state(), MeasurementCycle::State::AwaitPresence);
  answer(PresenceReply("1010" + QString(28, u'0')));
  cycle.tick();
  ASSERT_EQ(completed.size(), 2);
  EXPECT_EQ(completed.last().readings[31], 2031);
  EXPECT_EQ(completed.last().readings[32], 0);
  EXPECT_TRUE(completed.last().present[2]);
  EXPECT_FALSE(completed.last().present[3]);
}

// An instrument may end its flags after the last well it means ("1,0,1,0,*" marks wells 1 and
// 3, every other well empty). Once it has sent a flag for every well, a shorter answer has
// lost a flag on the line and is asked for again: taken as it stands it would empty a well.
TEST_F(Cycle, PresenceFlagsMayStopShortUntilTheInstrumentHasSentThemAll) {
  for (const int modules : {16, 0}) {
    SCOPED_TRACE(modules);
    LogCapture fresh;
    completed.clear();
    MeasurementCycle own(AcquisitionKind::Product, state, sink, [this](const CycleData& d) { completed << d; });
    own.setInstalledModules(modules);
    const auto runCycle = [&](const QString& flags) {
      own.start();
      own.tick();
      for (const QString& a : {kTemperature, readings, flags}) {
        own.receive(a);
        own.tick();
      }
    };
    runCycle("1,0,1,0,*");
    runCycle("0110*");
    ASSERT_EQ(completed.size(), 2);
    EXPECT_TRUE(completed[0].present[2]);
    EXPECT_FALSE(completed[0].present[4]);
    EXPECT_TRUE(completed[1].present[1]);
    EXPECT_FALSE(completed[1].present[0]);
    runCycle(presence);
    runCycle(PresenceReply("1010" + QString(123, u'0')));
    EXPECT_EQ(completed.size(), 3);
    EXPECT_EQ(own.state(), MeasurementCycle::State::AwaitPresence);
    EXPECT_EQ(fresh.errorLines(), QStringList{"发送6接收失败"});
  }
}

TEST_F(Cycle, ClinicalNotesACycleWhoseAnswersChangedLength) {
  runGoodCycle(readings, presence);
  runGoodCycle(ReadingsReply(16, true, 2000), presence);
  runGoodCycle(readings, presence + "*");  // one character more than the first cycle
  EXPECT_EQ(completed.size(), 3);  // the data are still used
  EXPECT_EQ(logs.errorLines(), QStringList{"第3次采集数据传输错误.长度不一致."});
}

TEST_F(Machines, ProductCycleAsksTheTemperatureWithItsOwnWaitAndAsksAgainForAWrongAnswer) {
  QList<CycleData> completed;
  MeasurementCycle cycle(AcquisitionKind::Product, state, sink, [&](const CycleData& d) { completed << d; });
  const auto answer = [&](const QString& chunk) { cycle.receive(chunk); };
  cycle.start();
  cycle.tick();
  EXPECT_EQ(cycle.intervalMs(), 500);
  answer("$TEMP01:xyzC#*");  // 13 characters are enough for the product window
  cycle.tick();
  answer("$garbled*");
  cycle.tick();
  EXPECT_EQ(cycle.state(), MeasurementCycle::State::AwaitReadings);
  EXPECT_EQ(sink.sent, "244");
  answer(ReadingsReply(16, false));
  cycle.tick();
  answer(PresenceReply(QString(128, u'0')));
  cycle.tick();
  EXPECT_EQ(completed.size(), 1);
  EXPECT_EQ(logs.errorLines(), QStringList{"发送4接收失败"});
}

TEST_F(Machines, SelfTestCycleAsksTheTemperatureAgainUntilItIsLongEnough) {
  QStringList answers;
  SelfTestCycle selfTest(sink, [&](const QString& t, const QString& r) { answers << t << r; });
  selfTest.start();
  selfTest.tick();
  selfTest.receive("$TEMP01:37");  // 10 characters: asked again
  selfTest.tick();
  EXPECT_EQ(selfTest.intervalMs(), 800);
  selfTest.tick();
  selfTest.receive("$TEMP01:372");  // 11: still too short
  selfTest.tick();
  selfTest.tick();
  selfTest.receive("$TEMP01:372C");
  selfTest.tick();
  EXPECT_EQ(selfTest.intervalMs(), 5000);
  selfTest.receive("$0000");  // any readings answer is handed over as it came
  selfTest.tick();
  EXPECT_EQ(sink.sent, "2224");
  EXPECT_EQ(answers, (QStringList{"$TEMP01:372C", "$0000"}));
  EXPECT_FALSE(selfTest.active());
  EXPECT_TRUE(logs.errorLines().isEmpty());
}

TEST_F(Machines, TemperatureWatchShowsOnceASecondAndStopsOnABadAnswer) {
  ManualClock clock(QDateTime(QDate(2017, 5, 12), QTime(8, 5, 3)));
  QList<QPair<TemperatureWatch::Shown, bool>> shown;
  TemperatureWatch watch(sink, prompter, clock,
                         [&](const TemperatureWatch::Shown& s, bool allowed) { shown.append({s, allowed}); });
  watch.start();
  watch.tick();
  feed(watch, kTemperature);
  watch.tick();
  EXPECT_TRUE(watch.active());
  watch.tick();
  watch.tick();  // no answer within the half second: asked again, nothing shown
  watch.tick();
  feed(watch, "$TEMP01:3");  // an answer the line split: joined, not judged by its first piece
  watch.tick();
  feed(watch, "65C#*");
  watch.tick();
  watch.tick();
  feed(watch, "ERR");
  watch.tick();
  EXPECT_TRUE(watch.active());  // perhaps the first piece of an answer: looked at again
  watch.tick();
  EXPECT_EQ(sink.sent, "2222");
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0].first.temperature, "37.2");
  EXPECT_EQ(shown[0].first.clock, "08:05:03");
  EXPECT_TRUE(shown[0].second);
  EXPECT_EQ(shown[1].first.temperature, "36.5");
  EXPECT_TRUE(shown[1].second);
  EXPECT_FALSE(watch.active());
  EXPECT_FALSE(shown[2].second);
  EXPECT_EQ(prompter.texts(), QStringList{kBadTemperatureText});
}

// A silent instrument is told once after 30 s of unanswered questions, with a line in the
// error log and the start refused; the watch goes on asking, so the instrument's return is
// shown at once, and the next silence is told again.
TEST_F(Machines, TemperatureWatchTellsASilenceOnceAndGoesOnAsking) {
  ManualClock clock(QDateTime(QDate(2017, 5, 12), QTime(8, 5, 3)));
  QList<bool> allowed;
  TemperatureWatch watch(sink, prompter, clock,
                         [&](const TemperatureWatch::Shown&, bool a) { allowed << a; });
  const auto silentRounds = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      watch.tick();
      watch.tick();
    }
  };
  const auto answeredRound = [&] {
    watch.tick();
    feed(watch, kTemperature);
    watch.tick();
  };
  watch.start();
  answeredRound();
  silentRounds(29);  // 29 s: only late
  EXPECT_TRUE(prompter.texts().isEmpty());
  silentRounds(1);
  EXPECT_EQ(prompter.texts(), QStringList{kBadTemperatureText});
  EXPECT_EQ(logs.errorLines(), QStringList{kSilentInstrumentLine});
  EXPECT_EQ(allowed, (QList<bool>{true, false}));
  silentRounds(60);  // told once, however long the silence
  EXPECT_EQ(prompter.texts().size(), 1);
  EXPECT_TRUE(watch.active());
  answeredRound();  // back
  EXPECT_EQ(allowed.last(), true);
  silentRounds(15);
  answeredRound();  // a short silence is not told
  silentRounds(30);
  EXPECT_EQ(prompter.texts(), (QStringList{kBadTemperatureText, kBadTemperatureText}));
  EXPECT_EQ(logs.errorLines().size(), 2);
  EXPECT_EQ(sink.sent.size(), 1 + 29 + 1 + 60 + 1 + 15 + 1 + 30);
}

TEST_F(Machines, ModuleScanAsksOnceAndCountsFiveSecondsLater) {
  int modules = -1;
  bool done = false;
  ModuleScan scan(sink, [&](int m) { modules = m; }, [&] { done = true; });
  scan.start();
  EXPECT_EQ(scan.intervalMs(), 1000);
  feed(scan, "$MODULE01 READY#*");  // a leftover from before the question does not count
  scan.tick();
  EXPECT_EQ(scan.intervalMs(), 5000);
  const QString answer =
      ("$MODULE01 READY" + QString(33, u'.') + "#").repeated(12) + ("$" + QString(48, u'0') + "#").repeated(4) + "*";
  feed(scan, answer.left(300));  // the line paused inside the answer: both pieces count
  feed(scan, answer.mid(300));
  scan.tick();
  EXPECT_EQ(modules, 12);
  EXPECT_FALSE(done);
  scan.tick();
  EXPECT_TRUE(done);
  EXPECT_FALSE(scan.active());
  EXPECT_EQ(sink.sent, "3");

  scan.start();  // a silent instrument: no module, and a trace of why
  scan.tick();
  scan.tick();
  EXPECT_EQ(modules, 0);
  EXPECT_EQ(logs.errorLines(), QStringList{"发送3接收失败"});
}

TEST_F(Machines, StartHandshakeAsksUntilATubeIsIn) {
  int started = 0;
  StartHandshake handshake(sink, [&] { ++started; });
  feed(handshake, kTemperature + "1");  // a leftover must not start the run
  handshake.start();
  handshake.tick();
  feed(handshake, kTemperature);  // nor a late temperature answer, though it carries a "1"
  handshake.tick();
  feed(handshake, PresenceReply(QString(128, u'0')));
  handshake.tick();
  EXPECT_EQ(started, 0);
  const QString oneTube = PresenceReply(QString(100, u'0') + "1" + QString(27, u'0'));
  feed(handshake, oneTube.left(150));  // the piece the line handed over first has no tube yet
  handshake.tick();
  EXPECT_EQ(started, 0);
  feed(handshake, oneTube.mid(150));
  handshake.tick();
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(handshake.active());
  EXPECT_EQ(sink.sent, "6666");
}

TEST_F(Machines, WavelengthChangeSelectsTheChosenWavelength) {
  const struct {
    int nm;
    char selector;
  } cases[] = {{660, '1'}, {405, '0'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nm);
    sink.sent.clear();
    prompter.clear();
    std::optional<bool> finished;
    WavelengthChange change(sink, prompter, [] { FAIL() << "not unsupported"; },
                            [&](bool changed) { finished = changed; });
    change.choose(c.nm);
    change.start();
    EXPECT_EQ(change.intervalMs(), 250);
    change.tick();
    change.tick();
    feed(change, "WAVE=405nm*");
    change.tick();
    change.tick();
    EXPECT_FALSE(finished);
    change.tick();
    EXPECT_EQ(sink.sent, QByteArray("\x1A" "f") + c.selector + "\x1A");
    EXPECT_EQ(finished, true);
    EXPECT_EQ(prompter.texts(), QStringList{kWavelengthChangedText});
  }
}

TEST_F(Machines, WavelengthChangeOnAnInstrumentWithoutTheSettingFallsBackTo405) {
  bool unsupported = false;
  std::optional<bool> finished;
  WavelengthChange change(sink, prompter, [&] { unsupported = true; }, [&](bool c) { finished = c; });
  change.choose(660);
  change.start();
  change.tick();
  change.tick();
  feed(change, "ERR");
  change.tick();
  EXPECT_TRUE(unsupported);
  EXPECT_EQ(prompter.texts(), QStringList{kWavelengthUnsupportedText});
  change.tick();
  EXPECT_EQ(finished, false);
  EXPECT_EQ(sink.sent, "\x1A" "f\x1A");
}

TEST_F(Machines, PresenceFlagsEmptyWellsAndLogInsertedAndPulledTubes) {
  OperationLog log(logs.folder().paths().logDatabase());
  InstallOperationLog(&log);
  CycleData data;
  data.readings.fill(500);
  data.present.fill(false);
  data.present[0] = true;  // holds readings: nothing to say
  data.present[1] = true;  // first seen
  std::array<int, kWellCount> counts{};
  counts[0] = 5;
  counts[2] = 3;  // pulled out
  const PresenceChanges changes = ApplyPresenceFlags(data, counts, "admin");
  InstallOperationLog(nullptr);

  EXPECT_EQ(changes.inserted, QList<int>{2});
  EXPECT_EQ(changes.pulled, QList<int>{3});
  EXPECT_EQ(data.readings[0], 500);
  EXPECT_EQ(data.readings[1], 500);
  EXPECT_EQ(data.readings[2], 0);
  EXPECT_EQ(data.readings[127], 0);
  QStringList texts;
  for (const LogEntry& e : log.entriesNewestFirst()) {
    EXPECT_EQ(e.operatorName, "admin");
    texts.prepend(e.text);
  }
  EXPECT_EQ(texts, (QStringList{"第2孔插管;", "第3管试管拔出;"}));
}
