/*
 * Pins the lot, block and byte scramblers to fixed outputs and checks that each one undoes its own
 * work. Fixed codes guard data that is already stored. Round trips over 500 seeded random texts
 * cover every key and many lengths, and edge cases fix how decoding treats bad hex, short blocks
 * and partial rows. The shift pair is also checked over all 256 byte values, and for never turning
 * text bytes into CR or LF.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "base/NarrowText.h"
#include "kinetics/Scramblers.h"

using namespace tubalyx;

namespace {

// Texts drawn from ASCII letters and digits, GBK punctuation and Chinese characters.
QString randomText(QRandomGenerator& random, int maxLength) {
  // Mixes ASCII, lot punctuation and Chinese characters, so multi-byte text passes through every
  // scrambler.
  static const QString kAlphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .-/#+%鲎试剂批号内毒素真菌葡聚糖，。");
  QString text;
  // bounded(maxLength + 1) gives lengths from 0 to maxLength, so empty texts are included.
  const int length = random.bounded(maxLength + 1);
  for (int i = 0; i < length; ++i) text += kAlphabet.at(random.bounded(kAlphabet.size()));
  return text;
}

}  // namespace

// Fixed codes: stored lots, curve columns and raw-data lines of every installation depend on
// these exact outputs, so a change of a constant must fail here.
TEST(Scramblers, KnownCodesStayFixed) {
  EXPECT_EQ(EncodeLot("ABC1234"), "00370F2423232022");
  // The same lot under a key gives another code, so a decode must be given the same key as the
  // encode.
  EXPECT_EQ(EncodeLot("ABC1234", "abc"), "00200020300050E5");
  EXPECT_EQ(EncodeLot("鲎试剂批号01"), "00802E8E15A71F92FBC0F057FE");
  EXPECT_EQ(BlockScramble("0.123"), "1#####3#####0###########2#####.#####");
  EXPECT_EQ(BlockScramble("12.3456789"), ".8####4#####16####5#####39####27####");
  EXPECT_EQ(BlockScrambleN("123456789"), "395+176+4+28");
  EXPECT_EQ(BlockScrambleN("abcdefghijkl"), "ciekagfldjbh");
  EXPECT_EQ(ShiftOut(NarrowText::encode("单位A5")), QByteArray::fromHex("a696bfac3226"));
}

TEST(Scramblers, SevenCharacterLotGivesSixteenDigitsAboveThePlainLimit) {
  const QString code = EncodeLot("2017053");
  EXPECT_EQ(code.size(), 16);
  EXPECT_TRUE(code.startsWith("00"));
  EXPECT_GT(code.size(), kPlainLotMaxLength);
  // The 16-character code is longer than kPlainLotMaxLength, and LotForComparison gives back the
  // lot it encodes. The 15-character text comes back unchanged.
  EXPECT_EQ(LotForComparison(code), "2017053");
  EXPECT_EQ(LotForComparison("L2017053-15char"), "L2017053-15char");  // 15 characters: used as is
}

TEST(Scramblers, DecodeAcceptsLowerCaseAndReadsBadLaterPairsAsZero) {
  QString out;
  // Lower-case hex decodes like the upper-case form that EncodeLot writes.
  ASSERT_TRUE(DecodeLot("00370f2423232022", {}, out));
  EXPECT_EQ(out, "ABC1234");
  // A later pair that is not hexadecimal reads as 0 and does not crash.
  ASSERT_TRUE(DecodeLot("0037zz2423232022", {}, out));
  EXPECT_TRUE(out.startsWith("A"));
}

TEST(Scramblers, DecodeLeavesOutputAloneWhenTheCodeCannotBeRead) {
  const struct {
    const char* code;
  } cases[] = {{""}, {"0037F"}, {"zz370F"}, {"0x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // A failed decode must leave the caller's string as it was.
    QString out = "previous";
    EXPECT_FALSE(DecodeLot(c.code, {}, out));
    EXPECT_EQ(out, "previous");
  }
}

TEST(Scramblers, SinglePairDecodesToEmptyLot) {
  QString out = "previous";
  // An empty lot encodes to one pair, and that pair decodes to an empty lot with success.
  EXPECT_TRUE(DecodeLot(EncodeLot(""), {}, out));
  EXPECT_EQ(out, "");
}

TEST(Scramblers, RoundTripsOverRandomTexts) {
  QRandomGenerator random(20170503);
  for (int i = 0; i < 500; ++i) {
    const QString text = randomText(random, 30);
    SCOPED_TRACE(text.toStdString());
    // Each text is tried with no key, a long key and a short key.
    for (const QString& key : {QString(), QStringLiteral("abcdefghijk"), QStringLiteral("xyz")}) {
      QString decoded;
      ASSERT_TRUE(DecodeLot(EncodeLot(text, key), key, decoded));
      EXPECT_EQ(decoded, text);
    }
    const QByteArray bytes = NarrowText::encode(text);
    EXPECT_EQ(ShiftIn(ShiftOut(bytes)), bytes);
    // '#' is removed because it is the block padding, and the text is cut to 36 because a block
    // holds no more characters than that.
    const QString value = QString(text).remove('#').left(36);
    EXPECT_EQ(BlockUnscramble(BlockScramble(value)), value);
    QString padded = text;
    while (padded.size() % 6) padded += '+';
    EXPECT_EQ(BlockUnscrambleN(BlockScrambleN(text)), padded);
  }
}

TEST(Scramblers, ShiftRoundTripsEveryByteAndNeverMakesLineEndsFromText) {
  QByteArray all;
  // All 256 byte values are used, so the shift round trip is checked for every byte, not only for
  // text.
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  EXPECT_EQ(ShiftIn(ShiftOut(all)), all);
  // Printable ASCII and every GBK byte stay clear of CR and LF once shifted.
  for (int b = 0x20; b < 0xFF; ++b) {
    // 0x7F and 0x80 are skipped, and 0xFF lies outside the loop bound.
    if (b == 0x7F || b == 0x80) continue;
    const char shifted = ShiftOut(QByteArray(1, static_cast<char>(b))).at(0);
    EXPECT_NE(shifted, '\n') << b;
    EXPECT_NE(shifted, '\r') << b;
  }
}

TEST(Scramblers, BlockOfASmallNumberIsMostlyPadding) {
  const QString block = BlockScramble("0.123");
  EXPECT_EQ(block.size(), 36);
  // Five characters of value plus 31 '#' make up the 36-character block.
  EXPECT_EQ(block.count('#'), 31);
  EXPECT_TRUE(IsBlockScrambled(block));
  EXPECT_EQ(BlockUnscramble(block), "0.123");
}

TEST(Scramblers, BlockEdgeLengths) {
  const QString long40 = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  // Only the first 36 of the 40 characters survive a block.
  EXPECT_EQ(BlockUnscramble(BlockScramble(long40)), long40.left(36));
  // Four characters are too short to be a block, so the text comes back unchanged.
  EXPECT_EQ(BlockUnscramble("12#4"), "12#4");  // too short to be a block: unchanged
  EXPECT_EQ(BlockScrambleN(""), "");
  const QString block36 = long40.left(36);
  // At exactly 36 characters, the N form and the plain block give the same result.
  EXPECT_EQ(BlockScrambleN(block36), BlockScramble(block36));
  // BlockUnscrambleN works in rows of six, so the seventh character is a partial row and passes
  // through as it is.
  EXPECT_EQ(BlockUnscrambleN("abcdefg"), BlockUnscrambleN("abcdef") + "g");  // a partial row is kept
}
