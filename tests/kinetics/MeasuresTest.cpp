/*
 * Checks the per-tube measures computed from reading strings built by the fixtures. TubeOD is -lg
 * of one reading over the baseline, and MeanOD combines up to three replicate tubes. LastRatio is
 * the last reading over the baseline, and CurveSag is the gap between a chord and the curve. Each
 * function yields a neutral value (OD 0, ratio 1 or kSagNotComputed) on missing or degenerate
 * data. LastRatio and CurveSag log a note when the baseline is zero.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ReadingFixtures.h"
#include "kinetics/CurveShape.h"
#include "kinetics/OpticalDensity.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;
using fixtures::Flat;
using fixtures::Steps;

namespace {

TEST(TubeOD, ReadTimes) {
  const QString tenfold = Steps(450, {{1, 1000}, {360, 100}, {361, 10}});
  struct Case {
    const char* what;
    QString readings;
    double time;
    double od;
  };
  // The reading index is time / 10 rounded half to even: 3605 s gives 360.5, read as 360 (OD 1),
  // and 3615 s gives 361.5, read as 362 (value 10, OD 2). Missing data, a zero baseline, a time
  // past the readings and NaN all give 0.
  const Case cases[] = {
      {"flat curve: -lg 1", Flat(360, 1000), 3600, 0},
      {"reading 360 a tenth of the baseline", tenfold, 3600, 1},
      {"reading 450 a hundredth", tenfold, 4500, 2},
      {"3605 s is reading 360 (half to even)", tenfold, 3605, 1},
      {"3615 s is reading 362 (half to even)", tenfold, 3615, 2},
      {"60-minute string at 4500 s: missing reading", Flat(360, 1000), 4500, 0},
      {"no data", Flat(15, 1000), 3600, 0},
      {"zero baseline", Steps(400, {{1, 1000}, {13, 0}, {16, 1000}}), 3600, 0},
      {"time beyond the readings held", Flat(2000, 1000), 1e9, 0},
      {"time not a number", Flat(360, 1000), std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(TubeOD(c.readings, c.time), c.od, 1e-12);
  }
}

TEST(MeanOD, ReplicateRules) {
  const QString od1 = Steps(360, {{1, 1000}, {360, 100}});   // OD 1
  const QString od2 = Steps(360, {{1, 1000}, {360, 10}});    // OD 2
  const QString od3 = Steps(360, {{1, 1000}, {360, 1000}});  // OD 0
  EXPECT_DOUBLE_EQ(MeanOD(od1, od2, "", 3600).mean, 1.5);
  // When the second string is empty, the third is ignored and the first stands alone.
  EXPECT_DOUBLE_EQ(MeanOD(od1, "", od2, 3600).mean, 1.0);  // second missing: first alone
  const QString odHalf = Steps(360, {{1, 1000}, {360, 316}});
  const ReplicateODs three = MeanOD(od1, od2, odHalf, 3600);
  EXPECT_NEAR(three.od3, 0.500313, 1e-6);  // -lg 0.316
  EXPECT_NEAR(three.mean, (1 + 2 + 0.500313) / 3, 1e-6);
  // A first OD of 0 makes the mean 0, whatever the second tube reads.
  EXPECT_DOUBLE_EQ(MeanOD(od3, od1, "", 3600).mean, 0);  // first OD 0 stands alone
  EXPECT_EQ(ODCoeff(1, 2, 0.5, 1.1), "0");
}

TEST(LastRatio, RelativeLastReading) {
  DiagnosticList notes;
  EXPECT_DOUBLE_EQ(LastRatio(Flat(360, 1000), notes), 1.0);
  EXPECT_DOUBLE_EQ(LastRatio(Steps(200, {{1, 1000}, {200, 500}}), notes), 0.5);
  EXPECT_DOUBLE_EQ(LastRatio(Flat(15, 1000), notes), 1.0);
  // 2001 readings give 0.25, not 0.001, so only readings up to 2000 count.
  EXPECT_DOUBLE_EQ(LastRatio(Steps(2100, {{1, 1000}, {2000, 250}, {2001, 1}}), notes), 0.25);
  EXPECT_TRUE(notes.lines.isEmpty());
  // A zero baseline gives 1.0 and leaves the note checked below.
  EXPECT_DOUBLE_EQ(LastRatio(Steps(200, {{1, 1000}, {13, 0}, {16, 700}}), notes), 1.0);
  EXPECT_EQ(notes.lines, QStringList{"if yav>0 then y:=Dtmp[i]/yav"});
}

TEST(CurveSag, ChordAgainstCurve) {
  DiagnosticList notes;
  // Linear fall of 1 % per reading from reading 42: 94 % is reached exactly at reading 47 and
  // crossed to 48, so T94 = 470, k = 47 (odd), x0 = 38: chord 100 + 9*(94-100)/17 = 96.8235,
  // curve 100 at reading 38: sag -3.1765.
  const QString linear = fixtures::LinearFallFrom(42);
  // Sudden 4 % drop after reading 30, flat to 60, then 90 %: T94 = 603, k = 60, x0 = 45:
  // chord 100 + 15*(96-100)/30 = 98, curve 96: sag +2.
  const QString sagging = Steps(360, {{1, 1000}, {31, 960}, {61, 900}});
  struct Case {
    const char* what;
    QString readings;
    QString item;
    double sag;
  };
  // Sag is computed only for the two items named here. It is also skipped when 94 % is not reached
  // by reading 360, when 94 % is reached before reading 30, and when reading 30 is missing.
  const Case cases[] = {
      {"linear fall, glucan", linear, "真菌葡聚糖", 100 + 9 * (94.0 - 100) / 17 - 100},
      {"sagging curve, glucan", sagging, "真菌葡聚糖", 2},
      {"sagging curve, lipopolysaccharide (reading 450 missing)", sagging, "脂多糖", 2},
      {"other item: not computed", sagging, "其它", kSagNotComputed},
      {"glucan that stayed above 94 % at reading 360",
       Steps(400, {{1, 1000}, {31, 960}, {61, 950}, {380, 500}}), "真菌葡聚糖", kSagNotComputed},
      {"94 % reached before reading 30: no chord", Steps(360, {{1, 1000}, {20, 500}}),
       "脂多糖", kSagNotComputed},
      {"reading 30 missing", Flat(29, 1000), "脂多糖", kSagNotComputed},
      {"blank", "", "脂多糖", kSagNotComputed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(CurveSag(c.readings, c.item, notes), c.sag, 1e-9);
  }
}

TEST(CurveSag, ZeroBaselineIsLogged) {
  DiagnosticList notes;
  EXPECT_EQ(CurveSag(Steps(360, {{1, 1000}, {13, 0}, {16, 900}}), "脂多糖", notes), kSagNotComputed);
  EXPECT_TRUE(notes.lines.contains("if yav<>0 then fx_1:=100*Dtmp[x0]/yav"));
}

}  // namespace
