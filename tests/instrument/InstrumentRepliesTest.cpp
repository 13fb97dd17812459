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

TEST(ReadingsAnswer, RefusesDamageThatCouldMoveReadings) {
  const QString good = ReadingsReply(16, true);
  const qsizetype secondData = good.indexOf(u'$', 1);
  const struct {
    const char* what;
    QString reply;
  } cases[] = {
      {"no final star", good.chopped(1)},
      {"tail of a cut answer", good.mid(secondData + 20)},
      {"byte lost inside a segment", QString(good).remove(secondData + 10, 1)},
      {"lost dollar", QString(good).remove(secondData, 1)},
      {"lost hash", QString(good).remove(good.indexOf(u'#', secondData), 1)},
      {"non-numeric reading", QString(good).replace(secondData + 3, 1, u'x')},
      {"bytes between segments", QString(good).insert(secondData, u'!')},
      {"seventeen data segments", ReadingsReply(17, false)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ParseReadings(c.reply));
  }
}

TEST(PresenceAnswer, FlagsAreTheZerosAndOnesInOrder) {
  const auto answer = ParsePresence("1,0,1,0,*");  // fewer flags than a module: taken as they are
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->flagCount, 4);
  EXPECT_TRUE(answer->present[0]);
  EXPECT_FALSE(answer->present[1]);
  EXPECT_TRUE(answer->present[2]);
  for (int well = 4; well <= kWellCount; ++well) EXPECT_FALSE(answer->present[well - 1]);

  const QString all = PresenceReply(QString(128, u'1'));
  EXPECT_TRUE(ParsePresence(all));
  EXPECT_FALSE(ParsePresence(all.chopped(1)));                 // no final star
  EXPECT_FALSE(ParsePresence(QString(all).replace(1, 1, u'0')));  // a separator turned flag: 129
  EXPECT_FALSE(ParsePresence("*"));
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
