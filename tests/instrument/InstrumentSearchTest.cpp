// The port search over COM1..COM4 against scripted ports.
#include <gtest/gtest.h>

#include <QMap>

#include "InstrumentTestSupport.h"
#include "base/Prompter.h"
#include "instrument/InstrumentReplies.h"
#include "instrument/InstrumentSearch.h"

using namespace tubalyx;

namespace {

// Ports that exist or not, and what each answers to "n" (right away unless held back).
class ScriptedPorts final : public PortControl {
 public:
  explicit ScriptedPorts(RunState& state) : state_(state) {}
  bool open(int n) override {
    opened << n;
    refusedNow_ = refused.value(n);
    open_ = existing.contains(n) && refusedNow_.isEmpty() ? n : 0;
    return open_ != 0;
  }
  QString refusedDevice() const override { return refusedNow_; }
  void close() override { open_ = 0; }
  void send(char command) override {
    sent += command;
    if (open_ && answers.contains(open_) && !heldBack) ReceiveChunk(state_, answers.value(open_));
  }

  QList<int> existing{1, 2, 3, 4};
  QMap<int, QString> refused;  // port -> device that exists but refuses this user
  QMap<int, QByteArray> answers;
  bool heldBack = false;
  QList<int> opened;
  QByteArray sent;

 private:
  RunState& state_;
  int open_ = 0;
  QString refusedNow_;
};

class Search : public ::testing::Test {
 protected:
  // Steps until the search ends; returns the number of steps taken.
  int runToEnd() {
    search.start();
    int steps = 0;
    while (search.searching() && steps < 20) {
      search.step();
      ++steps;
    }
    return steps;
  }

  LogCapture logs;
  RunState state;
  ScriptedPorts ports{state};
  ScriptedPrompter prompter;
  InstrumentSearch search{state, ports, prompter};
  QList<bool> finished;
  QStringList scanTexts;

  void SetUp() override {
    QObject::connect(&search, &InstrumentSearch::finished, [this](bool found) { finished << found; });
    QObject::connect(&search, &InstrumentSearch::scanTextChanged, [this](const QString& t) { scanTexts << t; });
  }
};

}  // namespace

TEST_F(Search, FindsTheInstrumentOnCom3AfterThreeStepsPerPort) {
  ports.answers[3] = "RVD-1702-0318";
  EXPECT_EQ(runToEnd(), 9);
  EXPECT_EQ(state.instrumentPort, 3);
  EXPECT_EQ(state.instrumentSerial, "RVD-1702-0318");
  EXPECT_EQ(SerialDigits(state.instrumentSerial), "1702-0318");
  EXPECT_EQ(ports.opened, (QList<int>{1, 2, 3}));
  EXPECT_EQ(ports.sent, "nnn");
  EXPECT_EQ(finished, QList<bool>{true});
  EXPECT_EQ(scanTexts, (QStringList{"扫描COM1...", "扫描COM2...", "扫描COM3...", ""}));
  EXPECT_TRUE(prompter.asked().isEmpty());
}

TEST_F(Search, MissingPortsAreSkippedOnTheNextStep) {
  ports.existing = {3};
  ports.answers[3] = "RVD-1";
  EXPECT_EQ(runToEnd(), 5);  // open COM1 fails, open COM2 fails, then COM3's three steps
  EXPECT_EQ(state.instrumentPort, 3);
}

TEST_F(Search, LateAnswerOnCom4IsFoundByTheFinalCheck) {
  ports.answers[4] = "RVD-4";
  ports.heldBack = true;
  search.start();
  for (int i = 0; i < 12; ++i) search.step();
  EXPECT_TRUE(search.searching());
  ReceiveChunk(state, "RVD-4");  // the answer to COM4's "n" arrives after its check
  search.step();
  EXPECT_FALSE(search.searching());
  EXPECT_EQ(state.instrumentPort, 4);
  EXPECT_TRUE(finished.value(0));
}

TEST_F(Search, NoIdentificationAnywhereGivesUpWithTheMessage) {
  ports.answers[1] = "$TEMP01:372C#*";  // answers, but not with a serial number
  state.replyText = "RVD-OLD";          // a leftover from earlier must not count
  EXPECT_EQ(runToEnd(), 13);
  EXPECT_EQ(state.instrumentPort, 0);
  EXPECT_EQ(finished, QList<bool>{false});
  EXPECT_EQ(prompter.texts(), QStringList{kSearchFailedText});
}

TEST_F(Search, AnswerLeftFromThePreviousPortIsNotTakenForTheNextOne) {
  ports.answers[1] = "RVD-1";
  ports.heldBack = true;
  search.start();
  for (int i = 0; i < 3; ++i) search.step();  // COM1 checked before its answer came
  ReceiveChunk(state, "RVD-1");             // ... which then arrives late
  while (search.searching()) search.step();
  EXPECT_EQ(finished, QList<bool>{false});
}

// A port that exists but refuses this user is no missing instrument: the search names the device
// and the group to join, and writes it to error.txt.
TEST_F(Search, APortThatRefusesTheUserIsToldWithItsPathAndTheRemedy) {
  ports.refused[2] = "/dev/ttyUSB0";
  runToEnd();
  EXPECT_EQ(finished, QList<bool>{false});
  ASSERT_EQ(prompter.asked().size(), 1);
  EXPECT_EQ(prompter.asked()[0].kind, "warning");
  const QString told = prompter.asked()[0].text;
  EXPECT_TRUE(told.startsWith(kSearchFailedText));
  EXPECT_TRUE(told.contains("/dev/ttyUSB0") && told.contains("dialout")) << told.toStdString();
  EXPECT_EQ(logs.errorLines().filter("/dev/ttyUSB0").size(), 1);

  // Found elsewhere, nothing is asked.
  ports.answers[3] = "RVD-1702-0318";
  prompter.clear();
  runToEnd();
  EXPECT_TRUE(prompter.asked().isEmpty());
}
