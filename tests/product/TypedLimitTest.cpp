/*
 * Checks TypedLimitValue: a positive finite number with its blanks trimmed gives that value, and
 * an empty or blank box gives 0. Zero, negatives, comma decimals, overflow and nan give nullopt.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "product/SampleLimit.h"

using namespace tubalyx;

namespace {

TEST(TypedLimit, APositiveNumberGivesTheLimitAnEmptyBoxTakesItAwayAnythingElseIsRefused) {
  const struct {
    const char* typed;
    std::optional<double> value;
  } cases[] = {
      {" 0.25 ", 0.25}, {"5E-1", 0.5}, {"", 0.0}, {"   ", 0.0},
      {"0", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt}, {"0,25", std::nullopt},
      {"1e999", std::nullopt}, {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TypedLimitValue(QString::fromUtf8(c.typed)), c.value);
  }
}

}  // namespace
