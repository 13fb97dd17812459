/*
 * Checks the product-run list against a results database started in a temporary folder. The
 * fixture appends run heads with AppendTestHead and reads runs back as their test dates, so each
 * test compares filters, filter choices, deletion and result storage as plain string lists. The
 * expectations cover newest-first order and prefix versus whole-value matching, with quotes,
 * percent signs and underscores taken literally. They also cover the audit rows written by each
 * deletion or store. A write that fails inside DeleteProductRun or StoreResults must throw
 * SqliteError and leave the data and the trail as they were.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempDataFolder.h"
#include "db/AuditQuery.h"
#include "db/InstruReportDataTable.h"
#include "db/ProductRunList.h"
#include "db/ResultsDatabase.h"
#include "db/TestDataListTable.h"

using namespace tubalyx;

namespace {

class ProductRunListTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder exists before database is built from its
  // paths. start() runs once, before any test body.
  ProductRunListTest() : database(folder.paths()) { database.start(); }
  // Sets only the fields the tests vary: head[0] is the test date, [1] the operator, [2] the
  // reagent lot and [4] the standard lot. Field [8] is set to "10", which the deletion trail later
  // shows as CollectionInterval=10. The returned id is what the data-row and delete calls take.
  qint64 add(const QString& date, const QString& op, const QString& reagent, const QString& standard) {
    TestHeadRow row;
    row.head = {date, op, reagent, "", standard, "", "", "", "10", ""};
    return AppendTestHead(database.db(), row);
  }
  // Reduces a filtered list to its dates, so order and membership are compared as one QStringList.
  QStringList dates(const RunFilter& filter) {
    QStringList out;
    for (const TestHeadRow& row : ProductRuns(database.db(), filter)) out << row.head[0];
    return out;
  }
  // The trail's rows, oldest first, as "action|table|record|old|new|reason".
  QStringList trail() {
    QStringList lines;
    // An empty filter asks for every audit row; prepending each one reverses the order QueryAudit
    // returns.
    for (const AuditRecord& r : QueryAudit(database.db(), {}))
      lines.prepend(QStringList{r.entry.action, r.entry.table, r.entry.recordKey, r.entry.oldValue, r.entry.newValue,
                                r.entry.reason}
                        .join("|"));
    return lines;
  }
  // A fixed actor with a UTC time keeps audit rows reproducible. Its second field appears as the
  // reason column of every expected trail line.
  const AuditActor actor{"TEVO", "重复录入", QDateTime(QDate(2017, 5, 4), QTime(2, 0), Qt::UTC)};
  TempDataFolder folder;
  ResultsDatabase database;
};

TEST_F(ProductRunListTest, FiltersNarrowTheListNewestFirst) {
  add("2017-05-03_09:41:07", "王", "A12", "EC1");
  add("2017-05-20_10:00:00", "王小", "A123", "EC2");
  add("2017-06-01_08:00:00", "李", "a12", "EC1");
  // Puts a quote, a percent sign and an underscore into stored values for the escaping cases
  // below.
  add("2017-06-02_08:00:00", "O'Brien", "A%", "EC_9");
  EXPECT_EQ(dates({}), QStringList({"2017-06-02_08:00:00", "2017-06-01_08:00:00", "2017-05-20_10:00:00",
                                     "2017-05-03_09:41:07"}));
  struct Case {
    const char* what;
    RunFilter filter;
    QStringList expected;
  };
  // RunFilter fields are month, operator, standard lot, reagent lot. Month and operator match from
  // the start (王 also finds 王小). The reagent lot matches whole and by case (A12 skips A123 and
  // a12). EC_ finds only EC_9, so the underscore is literal. kAnyValue in every field must give
  // the same list as an empty filter.
  const Case cases[] = {
      {"month", {"2017-05", "", "", ""}, {"2017-05-20_10:00:00", "2017-05-03_09:41:07"}},
      {"operator by its start", {"", "王", "", ""}, {"2017-05-20_10:00:00", "2017-05-03_09:41:07"}},
      {"reagent lot whole value", {"", "", "", "A12"}, {"2017-06-01_08:00:00", "2017-05-03_09:41:07"}},
      {"standard lot and month", {"2017-06", "", "EC1", ""}, {"2017-06-01_08:00:00"}},
      {"a quote in the operator", {"", "O'Brien", "", ""}, {"2017-06-02_08:00:00"}},
      {"a quote selects nothing else", {"", "' OR '1'='1", "", ""}, {}},
      {"percent is no wildcard", {"", "", "", "A%"}, {"2017-06-02_08:00:00"}},
      {"underscore is no wildcard", {"", "", "EC_", ""}, {"2017-06-02_08:00:00"}},
      {"不限 is no condition", {kAnyValue, kAnyValue, kAnyValue, kAnyValue}, dates({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dates(c.filter), c.expected);
  }
}

TEST_F(ProductRunListTest, FilterChoicesOfferMonthsNewestFirst) {
  add("2017-05-03_09:41:07", "王", "A12", "EC1");
  add("2017-05-20_10:00:00", "李", "A12", "EC1");
  add("2017-06-01_08:00:00", "王", "B1", "EC2");
  add("2017-6-01_08:00:00", "王", "B1", "EC2");  // a month written with one digit
  const RunFilterChoices choices = ProductRunFilterChoices(database.db());
  // Each list starts with 不限 and holds each value once. Months are compared as text, so 2017-6 is
  // neither merged with 2017-06 nor ordered below it ('6' > '0'). The other lists are ascending.
  EXPECT_EQ(choices.months, QStringList({"不限", "2017-6", "2017-06", "2017-05"}));
  EXPECT_EQ(choices.operators, QStringList({"不限", "李", "王"}));
  EXPECT_EQ(choices.reagentLots, QStringList({"不限", "A12", "B1"}));
  EXPECT_EQ(choices.standardLots, QStringList({"不限", "EC1", "EC2"}));
}

TEST_F(ProductRunListTest, DeletingARunRemovesItsRowsOnly) {
  const qint64 kept = add("2017-05-03_09:41:07", "王", "A12", "EC1");
  const qint64 gone = add("2017-05-04_09:41:07", "王", "A12", "EC1");
  AppendTestDataRow(database.db(), gone, {0, {"1", "样品"}, "1 2 3"});
  AppendTestDataRow(database.db(), kept, {0, {"1", "样品"}, "1 2 3"});
  EXPECT_TRUE(DeleteProductRun(database.db(), gone, actor));
  // A second delete of the same id returns false rather than throwing.
  EXPECT_FALSE(DeleteProductRun(database.db(), gone, actor));  // deleted meanwhile by another window
  EXPECT_TRUE(TestDataRows(database.db(), gone).isEmpty());
  EXPECT_EQ(TestDataRows(database.db(), kept).size(), 1);
  EXPECT_EQ(dates({}), QStringList({"2017-05-03_09:41:07"}));
  // One row per deleted row, with what it held; the run named by the file it is read from.
  const QString key = "\\Instr\\201705\\2017-05-04_094107.dat 2017-05-04_09:41:07";
  EXPECT_EQ(trail(), QStringList({"删除试验|TestHeadList|" + key +
                                      "|检验日期=2017-05-04_09:41:07; 检验员=王; LysateLotNo=A12; EndotoxinLotNo=EC1;"
                                      " CollectionInterval=10||重复录入",
                                  "删除试验|TestDataList|" + key +
                                      " 管1 样品|TubeNo=1; TubeName=样品; DataString=1 2 3||重复录入"}));

  // A deletion whose audit rows cannot be written deletes nothing.
  database.db().exec("CREATE TEMP TRIGGER failAudit BEFORE INSERT ON AuditTrail BEGIN SELECT RAISE(ABORT, 'full'); END");
  // With a temporary trigger aborting every AuditTrail insert, the delete throws, and the kept
  // run's head and data row must both remain: the audit write and the delete succeed or fail
  // together.
  EXPECT_THROW(DeleteProductRun(database.db(), kept, actor), SqliteError);
  EXPECT_EQ(TestDataRows(database.db(), kept).size(), 1);
  EXPECT_EQ(dates({}), QStringList({"2017-05-03_09:41:07"}));
}

TEST_F(ProductRunListTest, ResultsAreStoredOnceAllOrNothing) {
  const QString date = "2017-05-03_09:41:07";
  const QList<InstruReportRow> rows = {{"样品A", "", "L1", "10×", "细菌内毒素", "2.500", "68.52", "", ""},
                                       {"样品B", "", "L2", "4×", "细菌内毒素", "<0.125", "", "", ""}};
  EXPECT_FALSE(HasStoredResults(database.db(), date));
  const ProductRunIdentity run{"\\Instr\\201705\\2017-05-03_094107.dat", date};
  EXPECT_TRUE(StoreResults(database.db(), run, rows, actor));
  // Storing the same date again returns false and writes no audit rows, since the trail below
  // holds only two lines.
  EXPECT_FALSE(StoreResults(database.db(), run, rows, actor));
  // One creation row per stored row, under the run's and the sample's names.
  EXPECT_EQ(trail(), QStringList({"存储产品结果|InstruReportData|" + ProductAuditKey(run, "样品A L1 10×") +
                                      "||SampleName=样品A; SampleLotNo=L1; Dilu_Conc=10×; D_Type=细菌内毒素;"
                                      " OriginConc=2.500; Recovery_%=68.52|重复录入",
                                  "存储产品结果|InstruReportData|" + ProductAuditKey(run, "样品B L2 4×") +
                                      "||SampleName=样品B; SampleLotNo=L2; Dilu_Conc=4×; D_Type=细菌内毒素;"
                                      " OriginConc=<0.125|重复录入"}));
  // Rows come back in the order stored, and assayDate is filled with the run's date.
  const QList<InstruReportRow> stored = StoredResults(database.db(), date);
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].sampleName, "样品A");
  EXPECT_EQ(stored[0].assayDate, date);
  EXPECT_EQ(stored[0].dilution, "10×");
  EXPECT_EQ(stored[0].type, "细菌内毒素");
  EXPECT_EQ(stored[0].originConc, "2.500");
  EXPECT_EQ(stored[0].recovery, "68.52");
  EXPECT_EQ(stored[1].originConc, "<0.125");

  // A failure in the middle leaves nothing behind.
  database.db().exec("CREATE TRIGGER fail BEFORE INSERT ON InstruReportData WHEN NEW.SampleName = 'bad' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const QString other = "2017-05-04_09:41:07";
  InstruReportRow bad;
  bad.sampleName = "bad";
  // The trigger refuses only the second row. The first row for other must be rolled back as well,
  // and the trail still holds only the first store's two rows.
  EXPECT_THROW(StoreResults(database.db(), {"\\Instr\\other.dat", other}, {rows[0], bad}, actor), SqliteError);
  EXPECT_TRUE(StoredResults(database.db(), other).isEmpty());
  EXPECT_EQ(trail().size(), 2);
}

}  // namespace
