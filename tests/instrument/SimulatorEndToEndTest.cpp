// The real serial link and machines against tubalyx-sim on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QSerialPort>

#include "InstrumentTestSupport.h"
#include "SimulatedInstrument.h"
#include "base/Prompter.h"
#include "base/TimeScale.h"
#include "instrument/InstrumentSearch.h"
#include "instrument/MachineTimer.h"
#include "instrument/MeasurementCycle.h"
#include "instrument/SerialLink.h"
#include "instrument/StartHandshake.h"

using namespace tubalyx;

namespace {

constexpr double kScale = 0.05;  // a 10 s cycle takes 0.5 s
// The search reads each answer one step (500 ms) after asking: at 0.2 that still leaves a
// loaded machine 100 ms to answer.
constexpr double kSearchScale = 0.2;

const QString kTubes = R"(
[instrument]
serial=RVD-1702-0318
emptyReading=7
[curves]
endotoxin=3.10 -0.25
[well.1]
baseline=3200
onset=20
slope=0.5
noise=5
[well.2]
baseline=4100
curve=endotoxin
conc=50
noise=5
[well.9]
insert=20
remove=40
baseline=2800
[well.128]
baseline=3900
spikes=10:+900
steps=20:-300
)";

// Maps COM1..COM4 to the given devices (nonexistent paths stand for missing ports).
void MapPorts(const QStringList& devices) {
  for (int n = 1; n <= 4; ++n)
    qputenv(qPrintable(QStringLiteral("TUBALYX_COM%1").arg(n)), devices.value(n - 1, "/nonexistent/tty").toLocal8Bit());
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { setTimeScaleForTesting(kScale); }
  void TearDown() override {
    setTimeScaleForTesting(1.0);
    MapPorts({});
  }

  // Opens the simulator's port, waits for a tube, then runs one measurement cycle per
  // 10 s tick until `cycles` have completed (or `until` holds) or the time is up.
  void measure(SimulatedInstrument& sim, int cycles, int timeoutMs, const std::function<bool()>& until = {}) {
    MapPorts({sim.device()});
    ASSERT_TRUE(link.open(1)) << link.lastError().toStdString();
    cycle.setInstalledModules(16);
    MachineTimer steps;
    // As the session does: every chunk goes to the machine that runs.
    const QMetaObject::Connection feed =
        QObject::connect(&link, &SerialLink::chunkReceived, &link, [&steps](const QByteArray& chunk) {
          if (PollingMachine* machine = steps.current()) machine->receive(QString::fromLatin1(chunk));
        });
    QTimer interval;
    QObject::connect(&interval, &QTimer::timeout, [&] { steps.run(cycle); });
    StartHandshake handshake(link, [&] {
      cycle.notePresenceFlags(handshake.widestAnswer());
      interval.start(scaledMs(10000));
      steps.run(cycle);
    });
    steps.run(handshake);
    RunEventsUntil([&] { return until ? until() : completed.size() >= cycles; }, timeoutMs);
    interval.stop();
    steps.stop();
    QObject::disconnect(feed);
  }

  // Runs the port search to its end; nothing when it did not end in time.
  std::optional<bool> search() {
    InstrumentSearch search(state, link, prompter);
    std::optional<bool> found;
    QObject::connect(&search, &InstrumentSearch::finished, [&](bool f) { found = f; });
    search.start();
    RunEventsUntil([&] { return found.has_value(); }, 10000);
    return found;
  }

  // Every completed cycle carries exactly what the simulator sent in one of its answers,
  // in order, none skipped without a trace in the error log.
  void expectCyclesMatch(const SimulatedInstrument::Sent& sent) {
    qsizetype nextReadings = 0;
    for (const CycleData& data : completed) {
      SCOPED_TRACE(data.cycleNumber);
      while (nextReadings < sent.readings.size() && sent.readings[nextReadings] != data.readings) ++nextReadings;
      ASSERT_LT(nextReadings, sent.readings.size()) << "readings not among those sent, in order";
      ++nextReadings;
      EXPECT_TRUE(sent.flags.contains(data.present));
    }
  }

  LogCapture logs;
  RunState state;
  ScriptedPrompter prompter;
  SerialLink link{state};
  QList<CycleData> completed;
  MeasurementCycle cycle{AcquisitionKind::Clinical, state, link, [this](const CycleData& d) { completed << d; }};
};

}  // namespace

TEST_F(EndToEnd, SearchFindsTheInstrumentOnItsPortAndReadsItsSerial) {
  setTimeScaleForTesting(kSearchScale);
  SimulatedInstrument sim(kTubes, kSearchScale);
  ASSERT_TRUE(sim.started());
  MapPorts({"/nonexistent/tty1", "/nonexistent/tty2", sim.device()});
  const std::optional<bool> found = search();
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(*found);
  EXPECT_EQ(state.instrumentPort, 3);
  EXPECT_EQ(SerialDigits(state.instrumentSerial), "1702-0318");
  EXPECT_FALSE(link.isOpen());
}

TEST_F(EndToEnd, BytesBecomeOneChunkUnlessAPauseOfOverATenthOfASecondSplitsThem) {
  setTimeScaleForTesting(1.0);
  const struct {
    int gapMs;
    QList<QByteArray> chunks;
  } cases[] = {{20, {"RVD-1702-0318"}}, {400, {"RVD-170", "2-0318"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gapMs);
    SimulatedInstrument sim(kTubes + QStringLiteral("[fault.1]\nkind=split\ncommand=n\ngap=%1\n").arg(c.gapMs), 1.0);
    ASSERT_TRUE(sim.started());
    MapPorts({sim.device()});
    ASSERT_TRUE(link.open(1));
    QList<QByteArray> chunks;
    QObject::connect(&link, &SerialLink::chunkReceived, [&](const QByteArray& chunk) { chunks << chunk; });
    link.send('n');
    RunEventsUntil([&] { return chunks.size() == c.chunks.size() && state.replyText.endsWith("18"); }, 3000);
    RunEventsUntil([] { return false; }, 150);  // nothing more may follow
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(state.replyText, QString::fromLatin1(c.chunks.last()));  // each chunk replaces the last
    link.close();
    QObject::disconnect(&link, &SerialLink::chunkReceived, nullptr, nullptr);
  }
}

TEST_F(EndToEnd, AnswerThatCameWhileThePortWasClosedIsNotReadAfterReopening) {
  setTimeScaleForTesting(1.0);
  SimulatedInstrument sim(kTubes + "[fault.1]\nkind=late\ncommand=n\ndelay=200\n", 1.0);
  ASSERT_TRUE(sim.started());
  MapPorts({sim.device()});
  ASSERT_TRUE(link.open(1));
  link.send('n');
  RunEventsUntil([] { return false; }, 50);  // the command goes out
  link.close();
  RunEventsUntil([] { return false; }, 400);  // the answer arrives at the closed port
  ASSERT_TRUE(link.open(1));
  int chunks = 0;
  QObject::connect(&link, &SerialLink::chunkReceived, [&] { ++chunks; });
  RunEventsUntil([] { return false; }, 300);
  EXPECT_EQ(chunks, 0);
  EXPECT_EQ(state.replyText, "");
}

TEST_F(EndToEnd, PortHeldByAnotherProgramEndsTheSearchWithTheMessage) {
  setTimeScaleForTesting(kSearchScale);
  SimulatedInstrument sim(kTubes, kSearchScale);
  ASSERT_TRUE(sim.started());
  QSerialPort other(sim.device());
  ASSERT_TRUE(other.open(QIODevice::ReadWrite));
  MapPorts({sim.device()});
  const std::optional<bool> found = search();
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(*found);
  EXPECT_EQ(prompter.texts(), QStringList{kSearchFailedText});
  ASSERT_FALSE(logs.errorLines().isEmpty());
  EXPECT_TRUE(logs.errorLines().first().startsWith("COM1打开失败"));
}

TEST_F(EndToEnd, MeasurementRunDeliversExactlyTheInstrumentsReadingsAndFlags) {
  SimulatedInstrument sim(kTubes, kScale);
  ASSERT_TRUE(sim.started());
  measure(sim, 6, 15000);
  ASSERT_GE(completed.size(), 6);
  const SimulatedInstrument::Sent sent = sim.sent();
  expectCyclesMatch(sent);
  // Tube 9 is put in after the first cycle (20 s) and taken out again (40 s) before the sixth.
  EXPECT_FALSE(completed.first().present[8]);
  EXPECT_TRUE(completed.first().present[0]);
  EXPECT_TRUE(std::any_of(completed.begin(), completed.end(), [](const CycleData& d) { return d.present[8]; }));
  EXPECT_FALSE(completed.last().present[8]);
  EXPECT_EQ(completed.first().readings[2], 7);  // an empty well reads what the instrument says
  EXPECT_EQ(completed.first().temperatureDigits, "370");
}

struct FaultCase {
  const char* what;
  const char* fault;
  const char* errorLine;  // empty: the fault leaves no trace at all
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

class InstrumentFault : public EndToEnd, public ::testing::WithParamInterface<FaultCase> {};

// A fault of the line is mended within its own cycle: every cycle completes, with exactly
// what the instrument meant to send, in order.
TEST_P(InstrumentFault, CostsNoCycleAndNeverMovesReadings) {
  const FaultCase& c = GetParam();
  SimulatedInstrument sim(kTubes + "[fault.1]\n" + c.fault + "\n", kScale);
  ASSERT_TRUE(sim.started());
  measure(sim, 3, 15000);
  EXPECT_GE(completed.size(), 3);
  const SimulatedInstrument::Sent sent = sim.sent();
  expectCyclesMatch(sent);
  EXPECT_EQ(completed.size(), sent.readings.size());
  const QStringList lines = logs.errorLines();
  if (*c.errorLine) EXPECT_TRUE(lines.contains(c.errorLine)) << lines.join(' ').toStdString();
  else EXPECT_EQ(lines, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InstrumentFault,
    ::testing::Values(FaultCase{"SplitByAPause", "kind=split\ncommand=4\nfrom=2\ngap=1000", ""},
                      FaultCase{"SplitByALongPause", "kind=split\ncommand=4\nfrom=2\ngap=6000", ""},
                      FaultCase{"GarbledReading", "kind=garble\ncommand=4\nfrom=2\ngarble=flip", "发送4接收失败"},
                      FaultCase{"LostPresenceByte", "kind=garble\ncommand=6\nfrom=2\ngarble=drop", "发送6接收失败"},
                      FaultCase{"MissingStar", "kind=garble\ncommand=4\nfrom=2\ngarble=star", "发送4接收失败"},
                      FaultCase{"LateTemperature", "kind=late\ncommand=2\nfrom=2\ndelay=1200", ""},
                      FaultCase{"SilentForAWhile", "kind=silent\ncommand=2\nfrom=2\nduration=1200", "发送2接收失败"},
                      FaultCase{"NoiseBeforeReadings", "kind=garble\ncommand=4\nfrom=2\ngarble=lead",
                                "第2次采集数据传输错误.长度不一致."},
                      FaultCase{"LongDataSegments", "kind=garble\ncommand=4\ncount=0\ngarble=widen", ""},
                      FaultCase{"NoiseWithAFlagBeforePresence", "kind=garble\ncommand=6\nfrom=2\ngarble=lead",
                                "发送6接收失败"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

TEST_F(EndToEnd, SilentInstrumentLeavesErrorLinesAndNoCycle) {
  SimulatedInstrument sim(kTubes + "[fault.1]\nkind=silent\ncommand=2\ncount=0\n", kScale);
  ASSERT_TRUE(sim.started());
  measure(sim, 1, 1500);
  EXPECT_TRUE(completed.isEmpty());
  EXPECT_TRUE(logs.errorLines().contains("发送2接收失败"));
}

TEST_F(EndToEnd, VanishedPortClosesTheLinkAndTellsTheUser) {
  SimulatedInstrument sim(kTubes + "[fault.1]\nkind=vanish\ncommand=4\nfrom=3\n", kScale);
  ASSERT_TRUE(sim.started());
  link.setPrompter(&prompter);
  bool gone = false;
  QObject::connect(&link, &SerialLink::instrumentGone, [&] { gone = true; });
  measure(sim, 0, 15000, [&] { return gone; });
  ASSERT_TRUE(gone);
  EXPECT_EQ(completed.size(), 2);
  EXPECT_FALSE(link.isOpen());
  EXPECT_EQ(prompter.texts(), QStringList{kInstrumentGoneText});
  // The machines keep ticking against a closed port without harm.
  MachineTimer steps;
  steps.run(cycle);
  RunEventsUntil([] { return false; }, 300);
  EXPECT_EQ(completed.size(), 2);
  EXPECT_EQ(prompter.texts().size(), 1);
  expectCyclesMatch(sim.sent());
}
