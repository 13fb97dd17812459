#include <gtest/gtest.h>

#include "InstrumentTestSupport.h"
#include "instrument/InstrumentReplies.h"

using namespace tubalyx;

TEST(SerialDigits, KeepsDigitsAndInnerHyphens) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"A-123-45", "123-45"}, {"--12", "12"}, {"RVD-ABC", ""}, {"", ""}, {"-", ""}, {"SN 07-1-", "07-1-"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SerialDigits(c.text), c.expected);
  }
}

TEST(TemperatureAnswer, ReadsCharactersNineToEleven) {
  EXPECT_EQ(TemperatureText("$TEMP01:365C#*"), "36.5");
  EXPECT_EQ(TemperatureDigits("$TEMP01:372C#*"), "372");
  // Too short, or not digits where the temperature stands: no temperature.
  EXPECT_EQ(TemperatureDigits("$TEMP01:37"), "");
  EXPECT_EQ(TemperatureDigits("$TEMP01:3x2C#*"), "");
  EXPECT_TRUE(ClinicalTemperatureValid("$TEMP01:372C#"));
  EXPECT_FALSE(ClinicalTemperatureValid("$TEMP01:372C"));  // 12 characters
  EXPECT_FALSE(ClinicalTemperatureValid("$TEMP01:3x2C#*"));
  EXPECT_TRUE(ProductTemperatureValid("$TEMP01:3x2C#"));   // only the length counts there
  EXPECT_FALSE(ProductTemperatureValid("$TEMP01:372C"));
}

TEST(ReadingsAnswer, AssignsSegmentsToWellsWithOrWithoutHeader) {
  for (bool header : {true, false}) {
    SCOPED_TRACE(header);
    const auto answer = ParseReadings(ReadingsReply(16, header));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header, header);
    for (int well = 1; well <= kWellCount; ++well) EXPECT_EQ(answer->readings[well - 1], 999 + well);
  }
}

TEST(ReadingsAnswer, WellsBeyondTheLastSegmentReadZero) {
  const auto answer = ParseReadings(ReadingsReply(4, true));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->dataSegments, 4);
  EXPECT_EQ(answer->readings[31], 1031);
  EXPECT_EQ(answer->readings[32], 0);
  EXPECT_EQ(answer->readings[127], 0);
}

namespace {
// Every data segment made longer by `extra` characters before its "#"; the readings stay put.
QString Widened(const QString& reply, const QString& extra) {
  QString result;
  for (const QString& piece : reply.split(u'#')) {
    const qsizetype dollar = piece.lastIndexOf(u'$');
    result += piece;
    if (dollar >= 0 && piece.size() - dollar == 49) result += extra;
    result += u'#';
  }
  return result.chopped(1);
}
}  // namespace

// What an instrument may send besides the plain shape: noise before the first "$" and data
// segments longer than 50 characters. Every well still gets its own reading.
TEST(ReadingsAnswer, AcceptsNoiseBeforeTheFirstSegmentAndLongSegments) {
  const QString plain = ReadingsReply(16, true);
  const struct {
    const char* what;
    QString reply;
    bool header;
  } cases[] = {
      {"plain", plain, true},
      {"line break before", "\r\n" + plain, true},
      {"stray bytes before", "3,0" + plain, true},
      {"end of an earlier answer before", "0,1,*" + plain, true},
      {"segments of 53 characters", Widened(plain, ";A5"), true},
      {"segments of 60 characters, no header", Widened(ReadingsReply(16, false), "  CHK=0042"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = ParseReadings(c.reply);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header, c.header);
    EXPECT_EQ(answer->dataSegments, 16);
    for (int well = 1; well <= kWellCount; ++well) ASSERT_EQ(answer->readings[well - 1], 999 + well) << well;
  }
}

// Refused as a whole (the cycle asks again): a reading never lands in another well and a
// damaged reading is never read as 0.
TEST(ReadingsAnswer, RefusesDamageThatCouldMoveReadings) {
  const QString good = ReadingsReply(16, true);
  const qsizetype secondData = good.indexOf(u'$', 1);
  const struct {
    const char* what;
    QString reply;
  } cases[] = {
      {"no final star", good.chopped(1)},
      {"tail of a cut answer", good.mid(secondData + 20)},
      {"tail cut right after a header", good.mid(secondData - 1)},
      {"byte lost inside a segment", QString(good).remove(secondData + 10, 1)},
      {"digit added inside the first reading", QString(good).insert(secondData + 3, u'7')},
      {"digit added inside the last reading", QString(good).insert(secondData + 46, u'7')},
      {"blank added before a reading", QString(good).insert(secondData + 7, u' ')},
      {"lost dollar", QString(good).remove(secondData, 1)},
      {"lost hash", QString(good).remove(good.indexOf(u'#', secondData), 1)},
      {"non-numeric reading", QString(good).replace(secondData + 3, 1, u'x')},
      {"bytes between segments", QString(good).insert(secondData, u'!')},
      {"seventeen data segments", ReadingsReply(17, false)},
      {"no segment", "3,0*"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseReadings(c.reply));
  }
}

// The flags are the "0" and "1" characters in order, whatever stands between them; wells beyond
// the last flag are empty.
TEST(PresenceAnswer, FlagsAreTheZerosAndOnesInOrder) {
  const QString all = PresenceReply(QString(128, u'1'));
  const struct {
    const char* what;
    QString reply;
    int flags;
    QList<int> present;  // wells holding a tube (all of them for 128 flags)
  } accepted[] = {
      {"four flags", "1,0,1,0,*", 4, {1, 3}},
      {"no separators", "0110*", 4, {2, 3}},
      {"blanks and a line break", "1 0 0\r\n1*", 4, {1, 4}},
      {"no flag: every well empty", "*", 0, {}},
      {"every well", all, 128, {}},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.what);
    const auto answer = ParsePresence(c.reply);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->flagCount, c.flags);
    for (int well = 1; well <= kWellCount; ++well)
      EXPECT_EQ(answer->present[well - 1], c.flags == 128 || c.present.contains(well)) << well;
  }
  const struct {
    const char* what;
    QString reply;
  } refused[] = {
      {"no final star", all.chopped(1)},
      {"a separator turned flag: 129 flags", QString(all).replace(1, 1, u'0')},
      {"noise carrying a flag before the answer", "3,0" + all},
      {"a late temperature answer", "$TEMP01:372C#*"},
      {"a late readings answer", ReadingsReply(1, false)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParsePresence(c.reply));
  }
  // Outside the cycle (the start handshake) the final "*" is not needed.
  const auto handshake = PresenceFlags("0,0,1");
  ASSERT_TRUE(handshake);
  EXPECT_TRUE(handshake->present[2]);
}

TEST(ModuleAnswer, CountsSegmentsWithMoreThanTenCharactersBesidesZeros) {
  const QString installed = "$MODULE01 READY 8 WELLS" + QString(26, u'.') + "#";
  const QString absent = "$" + QString(48, u'0') + "#";
  const QString shortInstalled = "$MOD1 READY OK#";  // short segments still count
  EXPECT_EQ(CountModules(installed.repeated(3) + absent.repeated(13) + "*"), 3);
  EXPECT_EQ(CountModules(shortInstalled.repeated(16) + "*"), 16);
  EXPECT_EQ(CountModules((installed + "\r\n").repeated(5) + "*"), 5);  // bytes between segments are passed over
  EXPECT_EQ(CountModules("$0000001000000#*"), 0);
  EXPECT_EQ(CountModules(""), 0);
}
