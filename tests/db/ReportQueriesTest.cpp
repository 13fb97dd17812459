/*
 * Exercises the clinical report queries over five rows added in SetUp, whose names, dates, items
 * and lots put quotes, percent signs and underscores into stored values. Date, examiner and item
 * filters are expected to match from the start of a value, the lot to match whole, and names to
 * match literally anywhere in the value. Further tests cover the filter-box lists and the
 * quality-control rows of a lot and month. They also check that retest rows are left out of
 * results, and that a dropped report index is recreated.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "db/ClinicalReportQueries.h"
#include "db/MissingReadings.h"
#include "db/ResultsDatabase.h"

using namespace tubalyx;

namespace {

class ReportQueriesTest : public ::testing::Test {
 protected:
  // results is built from folder's paths in declaration order. start() runs before the shared rows
  // are added.
  void SetUp() override {
    results.start();
    add("张三", "2017-05-03_09:00", "TEVO", "脂多糖", "L1");
    add("O'Brien", "2017-05-03_09:00", "TEVO", "脂多糖", "L1");
    add("50%_x", "2017-05-04_10:00", "刘工", "真菌葡聚糖", "L2");
    add("50a_x", "2017-06-01_10:00", "刘工", "脂多糖(复检)", "L1");
    add("张三丰", "2017-06-02_10:00", "TEVO", "真菌葡聚糖", "L%");
  }
  // Each row also gets 样品批号 S-<name>; the Stored-order check finds that value under 标本编号.
  void add(const QString& name, const QString& date, const QString& examiner, const QString& item,
           const QString& lot) {
    InsertCliniExamList(results.db(), {{"姓名", name}, {"送检日期", date}, {"检验员", examiner},
                                       {"检测项目", item}, {"试剂批号", lot}, {"样品批号", "S-" + name}});
  }
  static QStringList names(const QList<CliniExamListRow>& rows) {
    QStringList found;
    for (const CliniExamListRow& row : rows) found << row.value("姓名");
    return found;
  }
  TempDataFolder folder;
  ResultsDatabase results{folder.paths()};
};

}  // namespace

TEST_F(ReportQueriesTest, FiltersArePrefixesAndTheLotIsExact) {
  Database& db = results.db();
  // NewestFirst orders by 送检日期; the two rows sharing 2017-05-03_09:00 come out in reverse
  // insertion order.
  EXPECT_EQ(names(SelectReportRows(db, {}, ReportOrder::NewestFirst)),
            QStringList({"张三丰", "50a_x", "50%_x", "O'Brien", "张三"}));
  EXPECT_EQ(names(SelectReportRows(db, {"2017-05", {}, {}, {}}, ReportOrder::OldestFirst)),
            QStringList({"张三", "O'Brien", "50%_x"}));
  // 2017-0 is a date prefix spanning both months, combined here with the examiner 刘工.
  EXPECT_EQ(names(SelectReportRows(db, {"2017-0", "刘工", {}, {}}, ReportOrder::OldestFirst)),
            QStringList({"50%_x", "50a_x"}));
  // Choosing 脂多糖 selects the items that begin with it.
  EXPECT_EQ(names(SelectReportRows(db, {{}, {}, "脂多糖", {}}, ReportOrder::OldestFirst)),
            QStringList({"张三", "O'Brien", "50a_x"}));
  // L% selects only the lot written L%, not L1 or L2, so % is literal and the lot must match
  // whole.
  EXPECT_EQ(names(SelectReportRows(db, {{}, {}, {}, "L%"}, ReportOrder::OldestFirst)), QStringList({"张三丰"}));
  // A date ending in a quote matches nothing instead of changing the query.
  EXPECT_TRUE(SelectReportRows(db, {"2017-05-03_09:00'", {}, {}, {}}, ReportOrder::OldestFirst).isEmpty());
  EXPECT_EQ(SelectReportRows(db, {}, ReportOrder::Stored).first().value("标本编号"), "S-张三");
}

TEST_F(ReportQueriesTest, ANameWithQuotesOrWildcardsSelectsOnlyItself) {
  Database& db = results.db();
  // % and _ in a name are literal: 50%_ finds 50%_x but not 50a_x.
  EXPECT_EQ(names(SelectRowsByName(db, "50%_")), QStringList({"50%_x"}));
  EXPECT_EQ(names(SelectRowsByName(db, "O'Brien")), QStringList({"O'Brien"}));
  // The name is matched anywhere in the value: % alone finds 50%_x, where it sits in the middle.
  EXPECT_EQ(names(SelectRowsByName(db, "%")), QStringList({"50%_x"}));
  EXPECT_EQ(names(SelectRowsByName(db, "张三")), QStringList({"张三", "张三丰"}));
  // An empty name returns all five rows.
  EXPECT_EQ(SelectRowsByName(db, "").size(), 5);
}

TEST_F(ReportQueriesTest, ListsForTheFilterBoxes) {
  Database& db = results.db();
  // The padded date comes back trimmed and merged with the existing 2017-06-02_10:00, leaving four
  // distinct times, newest first.
  InsertCliniExamList(db, {{"姓名", "空"}, {"送检日期", " 2017-06-02_10:00 "}});
  EXPECT_EQ(DistinctTestTimes(db), QStringList({"2017-06-02_10:00", "2017-06-01_10:00", "2017-05-04_10:00",
                                                "2017-05-03_09:00"}));
  EXPECT_EQ(DistinctReportValues(db, "检验员"), QStringList({"TEVO", "刘工"}));
  // Asking for distinct values of 姓名 throws SqliteError.
  EXPECT_THROW(DistinctReportValues(db, "姓名"), SqliteError);
  // Six rows: the five from SetUp and 空.
  EXPECT_EQ(CountCliniExamList(db), 6);
}

TEST_F(ReportQueriesTest, QualityControlRowsAreTheLotsPositiveControls) {
  Database& db = results.db();
  add("质控阳性+", "2017-05-05_09:00", "TEVO", "脂多糖", "L1");
  add("质控阳性+", "2017-05-06_09:00", "TEVO", "脂多糖", "L12");
  // Only 质控阳性+ rows of lot L1 in 2017-05 qualify; the L12 control is not caught as if the lot were
  // a prefix.
  const QList<CliniExamListRow> rows = SelectQualityControlRows(db, "脂多糖", "2017-05", "L1");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("送检日期"), "2017-05-05_09:00");
  // 葡聚糖 finds the two 真菌葡聚糖 rows, so item search here is not from the start.
  EXPECT_EQ(SelectItemRows(db, "葡聚糖").size(), 2);
}

// A sample to be measured again has no value: quality control neither plots nor counts it,
// while the report still lists it with its note.
TEST_F(ReportQueriesTest, SamplesToBeMeasuredAgainAreNotReportable) {
  Database& db = results.db();
  add("质控阳性+", "2017-05-05_09:00", "TEVO", "脂多糖", "L1");
  add("质控阳性+", "2017-05-06_09:00", "TEVO", "脂多糖", "L1");
  add("质控阳性+", "2017-07-06_09:00", "TEVO", "脂多糖", "L1");
  // kRetestNote marks the 05-06 and 07-06 controls, and kReadingsLostNote marks 05-05.
  db.run("UPDATE CliniExamList SET 读数缺失 = ?1 WHERE 送检日期 IN ('2017-05-06_09:00', '2017-07-06_09:00')",
         {kRetestNote});
  db.run("UPDATE CliniExamList SET 读数缺失 = ?1 WHERE 送检日期 = '2017-05-05_09:00'", {kReadingsLostNote});
  const QList<CliniExamListRow> rows = SelectQualityControlRows(db, "脂多糖", "2017-05", "L1");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("送检日期"), "2017-05-05_09:00");  // a lost reading still gives a result
  // The only 2017-07 row is a retest, so nothing is returned.
  EXPECT_EQ(SelectItemRowsFrom(db, "脂多糖", "2017-07").size(), 0);
  EXPECT_EQ(SelectItemRows(db, "脂多糖").size(), 4);  // 张三, O'Brien, 50a_x and the control of 05-05
  EXPECT_EQ(SelectReportRows(db, {"2017-07", {}, {}, {}}, ReportOrder::OldestFirst).value(0).value(kReadingsMissingColumn),
            kRetestNote);
}

TEST_F(ReportQueriesTest, TheUpgradeAddsTheReportIndexesOnce) {
  Database& db = results.db();
  // A started database already has the indexes, so the call returns false; after one is dropped it
  // returns true.
  EXPECT_FALSE(CreateReportIndexes(db));
  db.exec("DROP INDEX CliniExamList_LotTestTime");
  EXPECT_TRUE(CreateReportIndexes(db));
  // The plan's last column holds the detail text, which should mention INDEX for a lot-and-date
  // query.
  Statement plan = db.prepare("EXPLAIN QUERY PLAN SELECT * FROM CliniExamList WHERE \"试剂批号\" = 'L1' AND "
                               "\"送检日期\" >= '2017-05' AND \"送检日期\" < '2017-06'");
  QString details;
  while (plan.step()) details += plan.text(plan.columnCount() - 1);
  EXPECT_TRUE(details.contains("INDEX")) << details.toStdString();
}
