/*
 * Tests which stored curves go with a chosen curve, and how `deleteCurvesOf` asks before deleting.
 * `SetUp` stores eight curves that vary in date, item and kit lot. The cases then name rows by
 * their 1-based place in `all`, so their database ids can be compared.
 */
#include "CurveFixture.h"
#include "curves/CurveDeletion.h"

using namespace tubalyx;

namespace {

// Only the fields varied below are given values. The lot is the kit lot plus "-code", and the
// operator is fixed.
CliniExamStdRow Curve(const QString& date, const QString& item, const QString& kitLot, const QString& threshold) {
  CliniExamStdRow row;
  row.date = date;
  row.operatorName = "QC";
  row.lot = kitLot + "-code";
  row.item = item;
  row.kitLot = kitLot;
  row.threshold = threshold;
  return row;
}

class CurveDeletionTest : public CurveFixture {
 protected:
  void SetUp() override {
    QList<CliniExamStdRow> rows = {
        Curve("2026-11-02", kGlucanItem, "BG26A0101", "90"),    // 1
        Curve("2026-11-02", kGlucanItem, "BG26A0101", "94"),    // 2
        Curve("2026-11-15", kGlucanItem, "BG26A0102", "90"),    // 3
        Curve("2026-11-20", kGlucanItem, "BG11", "90"),         // 4: short kit lot
        Curve("2026-11-21", kGlucanItem, "", "94"),             // 5
        Curve("2026-11-21", kEndotoxinItem, "LPS1", "90"),      // 6
        Curve("2026-10-30", kGlucanItem, "BG10", "90"),         // 7: other month
        Curve("", kGlucanItem, "BG", "85"),                     // 8: undated
    };
    InsertCliniExamStd(db(), rows);
    // Reading the rows back gives the `stdId` values set on insertion. The numbered comments
    // assume they come back in insertion order.
    all = stored();
  }
  QList<qint64> idsOf(std::initializer_list<int> rows) const {
    QList<qint64> ids;
    // The case numbers are 1-based, so row r is `all[r - 1]`.
    for (int r : rows) ids << all[r - 1].stdId;
    return ids;
  }
  QList<CliniExamStdRow> all;
};

TEST_F(CurveDeletionTest, AKitLotOfSevenCharactersGoesWholeAShortOneTakesTheItemsMonth) {
  struct Case {
    int current;
    QList<int> deleted;
  };
  const QList<Case> cases = {
      {1, {1, 2}},        // its kit lot only, not the other lot of the month
      {3, {3}},
      {4, {3, 4, 5, 1, 2}},  // every glucan curve of 2026-11, whatever its lot
      {6, {6}},
      {8, {8}},           // no date: only undated curves of the item, not every curve
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    QList<qint64> expected;
    for (int r : c.deleted) expected << all[r - 1].stdId;
    // The cases list rows in no set order, so the ids are sorted before comparing with
    // `CurvesDeletedWith`.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CurvesDeletedWith(all[c.current - 1], all), expected);
  }
}

TEST_F(CurveDeletionTest, DeletionAsksFirstAndNeedsACurrentRow) {
  // With no current row, only the message is given and no question is asked.
  EXPECT_FALSE(engine().deleteCurvesOf(std::nullopt));
  EXPECT_EQ(prompter.texts(), QStringList({"无当前记录，请添加记录"}));

  prompter.clear();
  EXPECT_FALSE(engine().deleteCurvesOf(all[0]));  // answered No
  EXPECT_EQ(prompter.texts(), QStringList({"是否删除？"}));
  EXPECT_EQ(stored().size(), 8);

  prompter.answerQuestions({true});
  prompter.answerReasons({"批号停用"});
  // With Yes and a reason given, rows 1 and 2 go together, because they share their kit lot, as
  // case 1 expects.
  EXPECT_TRUE(engine().deleteCurvesOf(all[0]));
  QList<qint64> left;
  for (const CliniExamStdRow& row : stored()) left << row.stdId;
  EXPECT_EQ(left, idsOf({3, 4, 5, 6, 7, 8}));
}

}  // namespace
