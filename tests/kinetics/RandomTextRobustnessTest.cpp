// Random texts into every parser of readings, numbers, curve rows, standard cells and curve
// files: no crash, and every number that comes out is finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kinetics/ClinicalConcentration.h"
#include "kinetics/CurveShape.h"
#include "kinetics/NumberText.h"
#include "kinetics/OnsetTime.h"
#include "kinetics/OpticalDensity.h"
#include "product/CurveFile.h"
#include "product/CurveInversion.h"
#include "product/StandardSeries.h"
#include "kinetics/Diagnostics.h"

using namespace tubalyx;

namespace {

// Draws texts from a Mersenne Twister seeded in the constructor, so every run sees the same
// sequence of texts and a failure can be replayed.
class RandomText {
 public:
  explicit RandomText(unsigned seed) : random_(seed) {}

  // Mostly reading-like tokens, with signs, huge numbers, garbage, Chinese and control bytes.
  QString next(int maxTokens) {
    // A draw of zero tokens is possible, so empty texts are part of the mix.
    const int tokens = std::uniform_int_distribution<int>(0, maxTokens)(random_);
    QString text;
    for (int i = 0; i < tokens; ++i) text += token() + separator();
    return text;
  }
  QString token() {
    static const QStringList oddTokens = {"", "-", "+", "1e308", "1e999", "-0", "nan", "inf", "#",
                                         "99999999999999999999", "2147483648", "-2147483649",
                                         "0x1A", "1.5", "1,5", "葡聚糖", "\t", "\r\n", "#####", "0"};
    // Picks one of four equally likely kinds: a fixed odd token, an integer in -5000..5000, a real
    // within ±1e6 printed with 12 significant digits, or up to five random UTF-16 units.
    switch (pick(4)) {
      case 0: return oddTokens[pick(oddTokens.size())];
      case 1: return QString::number(std::uniform_int_distribution<int>(-5000, 5000)(random_));
      case 2: return QString::number(std::uniform_real_distribution<double>(-1e6, 1e6)(random_), 'g', 12);
      default: {
        QString garbage;
        // pick(0x4FFF) gives 0..0x4FFE, so the units run from 0x0001 to 0x4FFF. That range holds
        // control characters, Latin and the start of the CJK block, but never a NUL or a
        // surrogate.
        for (int n = pick(6); n > 0; --n) garbage += QChar(char16_t(1 + pick(0x4FFF)));
        return garbage;
      }
    }
  }
  // Uniform over 0 to n-1, so pick(5) == 0 holds about one time in five.
  int pick(qsizetype n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(random_); }

 private:
  // About one separator in five is a run of three blanks instead of one.
  QString separator() { return pick(5) == 0 ? QStringLiteral("   ") : QStringLiteral(" "); }
  std::mt19937 random_;
};

// Looks for the upper-case words NAN and INF in a formatted result; a text with neither counts as
// finite.
bool FiniteText(const QString& text) {
  return !text.contains(QStringLiteral("NAN")) && !text.contains(QStringLiteral("INF"));
}

TEST(RandomTexts, EveryParserSurvives) {
  DiagnosticList notes;
  RandomText random(20170503);
  for (int round = 0; round < 300; ++round) {
    // Reading strings: long enough for the measures to get past reading 30 now and then.
    const QString s1 = random.next(round % 3 == 0 ? 500 : 40);
    QString s2 = random.next(30);
    // Every fourth round puts twenty readings of 1000 before the random tail, so the measures
    // sometimes start from a steady level instead of noise.
    if (round % 4 == 0) s2 = QString("1000 ").repeated(20) + s2;
    // r3 is default-constructed and stays empty in every round, so each measure also meets a
    // missing replicate.
    const Readings r1 = Readings::parse(s1), r2 = Readings::parse(s2), r3;
    // Even a 500-token text must parse to no more than kMaxReadings values.
    ASSERT_LE(r1.count(), Readings::kMaxReadings);
    for (double percent : {95.0, 90.0, 85.0}) {
      const ReplicateTimes times = MeanTime(r1, r2, r3, percent, notes);
      EXPECT_GE(times.t1, 0);
      // A full string of 2000 readings puts its last reading at 19990 s, so no onset may go past
      // 20000.
      EXPECT_LE(times.t1, 20000);
      EXPECT_TRUE(FiniteText(TimeCoeff(times.t1, times.t2, times.t3, times.mean, notes)));
    }
    EXPECT_TRUE(std::isfinite(MeanOD(r1, r2, r3, 3600).mean));
    EXPECT_TRUE(std::isfinite(LastRatio(r1, notes)));
    EXPECT_TRUE(std::isfinite(CurveSag(r2, "脂多糖", notes)));

    // Numbers from cells.
    const QString cell = random.token();
    // A cell that does not parse gives no value; only a parsed value has to be finite.
    if (const auto v = ParseDecimal(cell)) {
      EXPECT_TRUE(std::isfinite(*v)) << cell.toStdString();
    }
    // The integer result is dropped, because the call only has to return without crashing.
    ParseInteger(cell);

    // Curve rows with random texts in every column.
    ClinicalCurveRow row;
    row.item = "脂多糖";
    row.lot = random.token();
    // Odd rounds give the row a valid threshold, so the random a, b and c columns are also tried
    // next to a usable threshold.
    row.threshold = round % 2 ? QStringLiteral("94") : random.token();
    row.a = random.token();
    row.b = random.token();
    row.c = random.token();
    const ClinicalCurveSet curves({row}, notes);
    SiteSettings settings;
    for (QString& line : settings.lines) line = random.token();
    const ClinicalConcentration calc(curves, settings, notes);
    // pick(5000) gives a time from 0 to 4999, and pick(130) gives a value from 0 to 129.
    const QString kinetic = calc.KineticConc(94, random.token(), "脂多糖", random.pick(5000), row.lot,
                                             random.token(), random.pick(130));
    EXPECT_TRUE(FiniteText(kinetic)) << kinetic.toStdString();
    // The optical density runs from -1.0 to 1.999 in steps of 0.001.
    const ODConcResult od = calc.ODConc(random.token(), "真菌葡聚糖", row.lot, 3600,
                                        random.pick(3000) / 1000.0 - 1, "", 1);
    EXPECT_TRUE(FiniteText(od.text)) << od.text.toStdString();
    // The result is ignored; the call only has to survive three random replicates.
    calc.AbnormalCurve(r1, r2, r3, "脂多糖", row.lot);

    // Standard cells and curve files.
    std::vector<StandardTube> grid;
    for (int i = 0; i < 6; ++i) grid.push_back({"内毒素标准", random.token(), random.token()});
    // round % 2 switches both the flag and the CurveKind between 0 and 1 from one round to the
    // next.
    const RunCurveFit fit = FitRunCurve(grid, "内毒素标准", round % 2, CurveKind(round % 2), notes);
    if (fit.curve) {
      EXPECT_TRUE(std::isfinite(fit.curve->a) && std::isfinite(fit.curve->b) &&
                  std::isfinite(fit.curve->c) && std::isfinite(fit.curve->r));
      // pick(5000) may give 0 here, while the loaded curve below is inverted at 1 to 5000 instead.
      EXPECT_TRUE(FiniteText(InvertForAnalysis(*fit.curve, random.pick(5000), notes).text));
    }
    QStringList fileLines;
    // Draws from 0 to 39 random lines; only a file that loads is checked further.
    for (int i = random.pick(40); i > 0; --i) fileLines << random.token();
    if (const auto loaded = ParseCurveLines(fileLines)) {
      EXPECT_TRUE(std::isfinite(loaded->tmin) && std::isfinite(loaded->tmax));
      EXPECT_TRUE(FiniteText(InvertForAnalysis(loaded->curve, 1 + random.pick(5000), notes).text));
    }
  }
}

}  // namespace
