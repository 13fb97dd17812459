/*
 * Checks the locale-independent number text helpers. FormatFixed gives fixed decimals capped at a
 * count of significant digits. FormatGeneral gives a shortest form of up to 15 digits.
 * ParseDecimal and ParseInteger are strict and return nullopt on any text they cannot read whole.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>

#include "QtPrinters.h"
#include "kinetics/NumberText.h"

using namespace tubalyx;

namespace {

TEST(NumberText, FixedNotation) {
  struct Case {
    double value;
    int decimals, precision;
    const char* text;
  };
  // Digits past the precision print as zeros. A carry can reach the integer part, as in 999.99996,
  // which becomes 1000.0000. More integer digits than the precision switch to exponent form.
  const Case cases[] = {
      {5.656854, 3, 8, "5.657"},
      {0, 3, 8, "0.000"},
      {-0.00001, 4, 15, "0.0000"},          // no negative zero
      {-0.33333333, 4, 15, "-0.3333"},
      {0.592592592, 5, 15, "0.59259"},
      {31.6227766, 1, 8, "31.6"},
      {123456.789, 4, 8, "123456.7900"},    // digits past 8 significant shown as zeros
      {123456789.5, 1, 8, "1.2345679E8"},   // more integer digits than the precision
      {0.00006, 4, 8, "0.0001"},
      {999.99996, 4, 8, "1000.0000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.precision), c.text) << c.value;
}

TEST(NumberText, GeneralFormat) {
  // 1/3 keeps 15 significant digits, and 0.1 + 0.2 prints 0.3. Exponent form starts at 1E15 and
  // below 0.00001, so 123456789012345 stays plain.
  const std::pair<double, const char*> cases[] = {
      {0.025, "0.025"}, {2.5, "2.5"}, {5000, "5000"}, {50, "50"}, {0, "0"},
      {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {-1.0 / 3, "-0.333333333333333"},
      {0.00001, "0.00001"}, {0.0000015, "1.5E-6"}, {1e15, "1E15"}, {123456789012345, "123456789012345"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(FormatGeneral(value), text) << value;
}

TEST(NumberText, Parsing) {
  // Surrounding spaces, a leading plus sign, a missing leading digit and a trailing point are
  // accepted. Commas, hex, nan, inf, overflow and trailing text are rejected.
  const std::pair<const char*, std::optional<double>> decimals[] = {
      {"1.5", 1.5}, {" 94.0 ", 94}, {"-0.2133", -0.2133}, {"1E-3", 0.001}, {"+.5", 0.5}, {"5.", 5},
      {"", std::nullopt}, {".", std::nullopt}, {"1,5", std::nullopt}, {"1e999", std::nullopt},
      {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x1A", std::nullopt}, {"1e", std::nullopt},
      {"12abc", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const auto& [text, value] : decimals) EXPECT_EQ(ParseDecimal(QString(text)), value) << text;
  // The accepted range is exactly 32-bit int; one past the maximum fails, and so does any decimal
  // point.
  const std::pair<const char*, std::optional<int>> integers[] = {
      {"007", 7}, {" -12 ", -12}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& [text, value] : integers) EXPECT_EQ(ParseInteger(QString(text)), value) << text;
}

// Numbers in files, the database and the protocol never follow the machine's locale: under a
// decimal-comma locale "1.5" is still 1.5 and 0.03 is still written "0.0300".
TEST(NumberText, DecimalCommaLocaleChangesNothing) {
  QTemporaryDir dir;
  const QString compiled = dir.filePath("de_DE.UTF-8");
  // localedef builds the locale into the temporary folder. Exit status 1 only means warnings, so
  // only a status above 1 or a missing result skips the test.
  if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", compiled}) > 1 || !QFile::exists(compiled))
    GTEST_SKIP() << "no German locale can be made here";
  const QByteArray oldLocPath = qgetenv("LOCPATH");
  // LOCPATH makes the C library look for locales in the temporary folder first.
  qputenv("LOCPATH", dir.path().toLocal8Bit());
  // The name is copied because a later setlocale call may overwrite the text it returned.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // This confirms the decimal comma is really in force before the checks that depend on it.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");

  EXPECT_EQ(ParseDecimal(u"1.5"), 1.5);
  EXPECT_EQ(ParseDecimal(u"-2.5E-3"), -0.0025);
  EXPECT_FALSE(ParseDecimal(u"1,5"));
  EXPECT_EQ(FormatFixed(0.03, 4), "0.0300");
  EXPECT_EQ(FormatGeneral(2.5), "2.5");
  EXPECT_EQ(FormatGeneral(1.5e-6), "1.5E-6");

  std::setlocale(LC_ALL, old.c_str());
  if (oldLocPath.isNull()) qunsetenv("LOCPATH"); else qputenv("LOCPATH", oldLocPath);
}

}  // namespace
