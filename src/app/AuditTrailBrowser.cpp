/*
 * Turns a user's filter choice into a bounded audit query and keeps the last result: the rows,
 * whether more matched than are shown, and any problem text. The summary, the filter in words, the
 * spreadsheet cells and the print pages all read that stored state, so query() must run first;
 * before it they show an empty choice and no rows. users() hides read errors, because query()
 * reports them to the user.
 */
#include "app/AuditTrailBrowser.h"

#include "base/Clock.h"
#include "db/AuditActions.h"
#include "db/Sqlite.h"
#include "report/AuditTrailPage.h"

namespace tubalyx {

namespace {

// Shown wherever a filter field is left empty.
const QString kEvery = QStringLiteral("全部");

QString OrEvery(const QString& value) { return value.isEmpty() ? kEvery : value; }

// Local midnight at the start of `day`.
QDateTime StartOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

}  // namespace

AuditTrailBrowser::AuditTrailBrowser(Database& db, const Clock& clock) : db_(db), clock_(clock) {}

AuditTrailChoice AuditTrailBrowser::defaultChoice() const {
  // Today is taken as the local date; the default range runs from one month back to today, both
  // days included.
  const QDate today = clock_.now().toLocalTime().date();
  return {today.addMonths(-1), today, {}, {}, {}};
}

QStringList AuditTrailBrowser::users() {
  try {
    return AuditUsers(db_);
  } catch (const SqliteError&) {
    return {};  // query() says what is wrong with the trail
  }
}

QStringList AuditTrailBrowser::actions() { return audit::AllActions(); }

bool AuditTrailBrowser::query(const AuditTrailChoice& choice) {
  choice_ = choice;
  rows_.clear();
  truncated_ = false;
  problem_.clear();
  // Reversed dates are refused before any query, leaving the rows empty and the problem set.
  if (choice.from > choice.to) {
    problem_ = QStringLiteral("起始日期不能晚于结束日期！");
    return false;
  }
  AuditFilter filter;
  filter.from = StartOf(choice.from);
  // The upper bound is midnight starting the day after `to`: for to = 2017-05-03 it is 2017-05-04
  // 00:00, so the whole last day lies before it.
  filter.to = StartOf(choice.to.addDays(1));  // the last day whole
  filter.user = choice.user;
  filter.action = choice.action;
  filter.recordText = choice.recordText;
  // Asking for 10 001 rows is enough to tell whether more than 10 000 matched, without reading
  // them all.
  filter.limit = kShownRows + 1;  // one more tells that there are more
  try {
    rows_ = QueryAudit(db_, filter);
  } catch (const SqliteError& e) {
    problem_ = QStringLiteral("审计追踪无法读取：") + e.text();
    return false;
  }
  // Keeps the first kShownRows in the order the query returned them.
  truncated_ = rows_.size() > size_t(kShownRows);
  if (truncated_) rows_.resize(size_t(kShownRows));
  return true;
}

QString AuditTrailBrowser::summary() const {
  if (!problem_.isEmpty()) return problem_;
  if (truncated_)
    return QStringLiteral("超过%1行，只显示最新的%1行，请缩小筛选范围").arg(kShownRows);
  return QStringLiteral("共 %1 行").arg(rows_.size());
}

QString AuditTrailBrowser::filterText() const {
  // A record filter is shown quoted inside 含“…”; an empty one reads as 全部.
  const QString record = choice_.recordText.isEmpty() ? kEvery : "含“" + choice_.recordText + "”";
  return QStringLiteral("时间 %1 至 %2；用户 %3；操作 %4；记录 %5")
      .arg(choice_.from.toString("yyyy-MM-dd"), choice_.to.toString("yyyy-MM-dd"), OrEvery(choice_.user),
           OrEvery(choice_.action), record);
}

QList<QStringList> AuditTrailBrowser::cells() const {
  // The caption row comes first, then one row per shown record.
  QList<QStringList> cells{AuditColumnCaptions()};
  for (const AuditRecord& record : rows_) cells << AuditColumnTexts(record);
  return cells;
}

PageSource AuditTrailBrowser::pages() const {
  AuditTrailPrint print;
  print.filterText = filterText();
  // The print time is the clock's current time, not the time of the query.
  print.printTime = clock_.now().toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
  print.note = summary();
  print.captions = AuditColumnCaptions();
  for (const AuditRecord& record : rows_) print.rows << AuditColumnTexts(record);
  return AuditTrailPages(std::move(print));
}

}  // namespace tubalyx
