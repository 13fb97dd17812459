// What the audit-trail window shows, on a real results database: the filter's local dates taken
// whole in the machine's time zone, the users found in the trail, a shortened list that says so,
// a trail that cannot be read or dates the wrong way round told instead of an empty answer.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstdlib>
#include <ctime>

#include "TempDataFolder.h"
#include "app/AuditTrailBrowser.h"
#include "base/Clock.h"
#include "db/AuditTrail.h"
#include "db/ResultsDatabase.h"
#include "report/RecordingCanvas.h"

using namespace tubalyx;

namespace {

// The machine's zone for one test, given back afterwards.
class ZoneForTest {
 public:
  // The old TZ value and whether it was set are both kept, so the destructor can restore it or
  // unset it.
  explicit ZoneForTest(const char* zone) : saved_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    // tzset makes the C library's local-time functions read the new zone.
    tzset();
  }
  ~ZoneForTest() {
    if (had_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  QByteArray saved_;
  bool had_;
};

// Parses an ISO time with its offset and converts it to UTC, so the stored instants do not depend
// on the test zone.
QDateTime Utc(const char* iso) { return QDateTime::fromString(iso, Qt::ISODate).toUTC(); }

const QString kKey = QStringLiteral("2026-12-13_09:00 管1 张三");

// Every entry differs only in time, user and record key; the remaining fields are fixed.
AuditEntry Entry(const QDateTime& at, const QString& user = "TEVO", const QString& key = kKey) {
  return {at, user, "lab-pc-1", "修改记录", "CliniExamList", key, "实测值", "85.2 pg/mL", "86.0 pg/mL", "录入错误"};
}

class AuditTrailBrowserTest : public ::testing::Test {
 protected:
  Database& db() { return results_.db(); }
  void store(const std::vector<AuditEntry>& entries) {
    Transaction t(db());
    AppendAuditRows(db(), entries);
    t.commit();
  }
  QStringList keysShown() const {
    QStringList keys;
    for (const AuditRecord& r : browser.rows()) keys << r.entry.recordKey;
    return keys;
  }

  // Declared first so the zone is set before the database and browser are made and restored only
  // after they are destroyed, since members are destroyed in reverse order.
  ZoneForTest zone{"Asia/Shanghai"};
  TempDataFolder folder_;
  ResultsDatabase results_{folder_.paths()};
  // The comma expression runs start() during member initialisation, after results_ exists and
  // before browser is constructed.
  const bool started_ = (results_.start(), true);  // before the browser holds its database
  ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(18, 0))};
  AuditTrailBrowser browser{db(), clock};
};

TEST_F(AuditTrailBrowserTest, TheChosenDaysAreWholeLocalDaysAndShowLocalTimes) {
  // Shanghai is UTC+8: its 13 December runs from 12-12T16:00Z to 12-13T16:00Z.
  store({Entry(Utc("2026-12-12T15:59:59Z"), "TEVO", "before"), Entry(Utc("2026-12-12T16:00:00Z"), "TEVO", "first"),
         Entry(Utc("2026-12-13T02:00:00Z"), "TEVO", "morning"), Entry(Utc("2026-12-13T15:59:59Z"), "TEVO", "last"),
         Entry(Utc("2026-12-13T16:00:00Z"), "TEVO", "after")});
  ASSERT_TRUE(browser.query({QDate(2026, 12, 13), QDate(2026, 12, 13), {}, {}, {}}));
  // The row exactly at local midnight is shown, the one a second earlier is not, and the row at
  // the next local midnight falls outside.
  EXPECT_EQ(keysShown(), QStringList({"last", "morning", "first"}));  // newest first
  EXPECT_EQ(browser.summary(), "共 3 行");
  const QList<QStringList> cells = browser.cells();
  ASSERT_EQ(cells.size(), 4);
  EXPECT_EQ(cells[0], AuditColumnCaptions());
  // cells[0] is the header, so cells[2] is the second row shown, the 02:00Z entry, displayed as
  // 10:00 local under UTC+8.
  EXPECT_EQ(cells[2][1], "2026-12-13 10:00:00");
  EXPECT_EQ(cells[2][6], "morning");
}

TEST_F(AuditTrailBrowserTest, OpensOnTheLastMonthAndOffersTheUsersOfTheTrail) {
  const AuditTrailChoice start = browser.defaultChoice();
  // The default range runs from one month before the clock's day up to that day.
  EXPECT_EQ(start.from, QDate(2026, 11, 13));
  EXPECT_EQ(start.to, QDate(2026, 12, 13));
  EXPECT_TRUE(browser.users().isEmpty());
  store({Entry(Utc("2026-12-01T02:00:00Z"), "TEVO"), Entry(Utc("2026-12-02T02:00:00Z"), "ANNA", "O'Brien 管2"),
         Entry(Utc("2026-10-01T02:00:00Z"), "李四", "old"), Entry(Utc("2026-12-03T02:00:00Z"), "TEVO", "tevo's")});
  // Users are sorted and include one whose only row falls outside the default range.
  EXPECT_EQ(browser.users(), QStringList({"ANNA", "TEVO", "李四"}));
  ASSERT_TRUE(browser.query({start.from, start.to, "TEVO", {}, {}}));
  EXPECT_EQ(keysShown(), QStringList({"tevo's", kKey}));
  // The record filter matches part of a key regardless of letter case, even when it contains a
  // quote.
  ASSERT_TRUE(browser.query({start.from, start.to, {}, "修改记录", "o'brien"}));
  EXPECT_EQ(keysShown(), QStringList({"O'Brien 管2"}));  // part of a key, quote and all, any letter case
  EXPECT_EQ(browser.filterText(), "时间 2026-11-13 至 2026-12-13；用户 全部；操作 修改记录；记录 含“o'brien”");
}

TEST_F(AuditTrailBrowserTest, AListCutShortSaysSoAndKeepsTheNewestRows) {
  std::vector<AuditEntry> entries;
  const QDateTime start = Utc("2026-12-01T00:00:00Z");
  // One row more than the display limit, one second apart, keyed by their index from 0 upwards.
  for (int i = 0; i <= AuditTrailBrowser::kShownRows; ++i) entries.push_back(Entry(start.addSecs(i), "TEVO", QString::number(i)));
  store(entries);
  ASSERT_TRUE(browser.query(browser.defaultChoice()));
  EXPECT_TRUE(browser.truncated());
  ASSERT_EQ(browser.rows().size(), size_t(AuditTrailBrowser::kShownRows));
  EXPECT_EQ(browser.rows().front().entry.recordKey, QString::number(AuditTrailBrowser::kShownRows));
  // The newest rows are kept, so only the oldest, key 0, is dropped.
  EXPECT_EQ(browser.rows().back().entry.recordKey, "1");
  EXPECT_EQ(browser.summary(), "超过10000行，只显示最新的10000行，请缩小筛选范围");

  // The printed head says it too, with the filter and the clock's time.
  RecordingCanvas canvas;
  browser.pages().drawPage(0, canvas);
  const QString drawn = canvas.callsOf("text").join('\n');
  EXPECT_TRUE(drawn.contains("超过10000行，只显示最新的10000行")) << drawn.left(600).toStdString();
  EXPECT_TRUE(drawn.contains("打印时间：2026-12-13 18:00:00"));
  EXPECT_TRUE(drawn.contains("筛选：时间 2026-11-13 至 2026-12-13；用户 全部"));

  // A filter narrow enough to stay under the limit clears the truncated flag.
  ASSERT_TRUE(browser.query({QDate(2026, 12, 1), QDate(2026, 12, 1), {}, {}, "9999"}));
  EXPECT_FALSE(browser.truncated());
}

TEST_F(AuditTrailBrowserTest, DatesTheWrongWayRoundOrAnUnreadableTrailAreToldNotShownAsNoRows) {
  store({Entry(Utc("2026-12-13T02:00:00Z"))});
  // A start date after the end date fails, leaves no rows and puts the reason in the summary.
  EXPECT_FALSE(browser.query({QDate(2026, 12, 13), QDate(2026, 12, 12), {}, {}, {}}));
  EXPECT_TRUE(browser.rows().empty());
  EXPECT_EQ(browser.summary(), "起始日期不能晚于结束日期！");

  ASSERT_TRUE(browser.query(browser.defaultChoice()));
  ASSERT_EQ(browser.rows().size(), 1u);
  // Dropping the table makes the next query fail with a problem message instead of returning an
  // empty list; the user list is empty too.
  db().exec("DROP TABLE AuditTrail");
  EXPECT_FALSE(browser.query(browser.defaultChoice()));
  EXPECT_TRUE(browser.rows().empty());
  EXPECT_TRUE(browser.problem().startsWith("审计追踪无法读取：")) << browser.problem().toStdString();
  EXPECT_TRUE(browser.users().isEmpty());
}

}  // namespace
